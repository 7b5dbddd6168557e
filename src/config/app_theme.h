#pragma once

#include "util/palette.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QTableView;
class QWidget;

// The application's theme, Light or Dark (or the desktop's choice of the two): palette, Poppins
// fonts, the application style sheet and the recoloured Material icons. Screens use these constants instead
// of writing colours of their own, so that green always means "selected / primary action" and red always
// means "error / alert".
//
// Style-sheet hooks every screen can use (dynamic properties, set before the widget is shown or
// followed by AppTheme::repolish):
//   QLineEdit/QComboBox/QTextEdit/QSpinBox/QDateEdit  error=true   red outline (AppTheme::setError)
//   QPushButton  (default)               green filled button, white text
//   QPushButton  kind="secondary"        blue filled      kind="danger"    red filled
//   QPushButton  kind="warning"          orange filled    kind="outlined"  green outline, no fill
//   QPushButton  kind="text"             flat green text
//   QToolButton  (default)               flat icon button with a round hover
//   QFrame/QWidget card=true             surface card, radius 16, light border (AppTheme::makeCard)
//   QLabel       chip=true               light grey rounded chip
//   QLabel       textStyle="caption"|"secondary"|"title"|"headline"|"error"
//                hint 12 / secondary 14 / main 18 semi-bold / main 24 bold / red 12
class AppTheme final {
public:
    AppTheme() = delete;

    // The palette (util/palette.h) under the theme's names. Pass them to QColor directly:
    // QColor(AppTheme::primary). The accents are the same in both themes; the neutral colours
    // (surface to snackbar) are those of the theme applied, read when a widget is built or painted.
    // In a style sheet, "palette(base)" is the surface and "palette(window)" the background.
    static constexpr QRgb primary = Palette::primary;
    static constexpr QRgb primaryDark = Palette::primaryDark;
    static constexpr QRgb primaryLight = Palette::primaryLight;
    static constexpr QRgb secondary = Palette::secondary;
    static constexpr QRgb error = Palette::error;
    static constexpr QRgb success = Palette::success;
    static constexpr QRgb warning = Palette::warning;
    static constexpr QRgb info = Palette::info;
    static constexpr QRgb lightBlue = Palette::lightBlue;
    static constexpr QRgb shade = Palette::shade;
    static inline QRgb surface = Palette::light.surface;
    static inline QRgb background = Palette::light.background;
    static inline QRgb raised = Palette::light.raised;
    static inline QRgb textPrimary = Palette::light.textPrimary;
    static inline QRgb textSecondary = Palette::light.textSecondary;
    static inline QRgb textHint = Palette::light.textHint;
    static inline QRgb border = Palette::light.border;
    static inline QRgb chip = Palette::light.chip;
    static inline QRgb outline = Palette::light.outline;
    static inline QRgb snackbar = Palette::light.snackbar;

    // The "Theme" setting: "Light", "Dark", or "System" (the desktop's colour scheme).
    enum class Mode { Light, Dark, System };
    // The mode a stored setting names; anything unknown is Light.
    static Mode modeOf(const QString& setting);
    // Whether the desktop asks for dark windows (Qt's colour scheme where it knows one, else the
    // desktop's palette or GTK_THEME).
    static bool desktopPrefersDark();

    // Applies the theme to the running QApplication: registers the embedded Poppins fonts, makes
    // Poppins 14 px the application font, sets the Fusion style, the neutral colours, the palette
    // and the application style sheet. Again with another mode, it changes the colours of the
    // widgets already built as far as the palette and style sheets reach; widgets built afterwards
    // get the new colours throughout (MyApp builds the screen anew). MyApp applies the setting;
    // tests and tools that build screens without MyApp may call it too.
    static void apply(Mode mode);
    static void lightTheme() { apply(Mode::Light); }
    // Whether the theme applied is the dark one.
    static bool isDark() { return surface == Palette::dark.surface; }
    // The application style sheet that apply() installs, for the theme applied.
    static QString styleSheet();
    // Registers the embedded Poppins TTF files once; false when none could be loaded.
    static bool registerFonts();

    // Poppins at a pixel size (the sizes of the design are logical pixels) and a CSS-like weight
    // (400 regular, 500 medium, 600 semi-bold, 700 bold).
    static QFont font(int pixelSize, int weight = 400);

    // A Material icon ("dashboard", "inventory", ... : the file names under assets/icons without
    // ".svg") recoloured to `color`. The icon renders crisply at any size a button asks for; `size`
    // is its natural size. Disabled buttons draw it at 38 % opacity. An unknown name gives a null
    // icon and a warning on the console.
    static QIcon icon(const QString& name, const QColor& color = QColor(textSecondary), int size = 24);
    // The same as a pixmap of size x size logical pixels for the given device pixel ratio
    // (0: the application's ratio). Cached.
    static QPixmap pixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio = 0);
    static bool hasIcon(const QString& name);

    // `color` with the given opacity (0..1): the "10 % tint" of the design.
    static QColor tint(QRgb color, qreal opacity);
    static QColor tint(const QColor& color, qreal opacity);
    // "rgba(r, g, b, a)" for style sheets.
    static QString css(const QColor& color);

    // Marks a field as failing (red outline) or not, and re-applies the style sheet to it.
    static void setError(QWidget* field, bool failing);
    // Sets a dynamic style property and re-applies the style sheet.
    static void setStyleProperty(QWidget* widget, const char* name, const QVariant& value);
    static void repolish(QWidget* widget);
    // Turns a QFrame/QWidget into a white rounded card (card=true) with a soft shadow of the given
    // elevation (0: no shadow). The shadow is a QGraphicsEffect: do not give the widget another one.
    static void makeCard(QWidget* widget, int elevation = 2);
    // A soft drop shadow as a graphics effect (blur grows with elevation).
    static void addShadow(QWidget* widget, int elevation, qreal opacity = 0.12);
    // The house look of a data table: whole-row selection, no grid or row numbers, left-aligned
    // bold headers, the last column stretched, rows of 40 px.
    static void setupTable(QTableView* table);
};
