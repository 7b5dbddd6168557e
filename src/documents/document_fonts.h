#pragma once

#include <QString>

// The font every printed document (receipts, reports, labels, the cash-up) is drawn with. It ships
// with the application, so a document is laid out the same whatever fonts the machine has, and
// QPdfWriter embeds it in the PDF.
namespace DocumentFonts {

// Registers the shipped faces once (needs a QGuiApplication) and returns their family name.
QString family();

} // namespace DocumentFonts
