#pragma once

class QWidget;

// A page showing every styled control of the theme (buttons, fields, tabs, table, chips, tiles,
// message bar) so that theme changes can be judged in one screenshot: --gallery.
QWidget* createThemeGallery();
