/*
 * Supplies the application's look: recoloured SVG icons, the Poppins font, shadows, cards and
 * tables, and one style sheet built from the current colours. Setting the theme resolves light or
 * dark first, then copies that mode's neutral colours into shared static members, and only then
 * builds the palette and the style sheet, since both read those members. Icons take a separate
 * path: an icon engine asks for a pixmap at the size and pixel ratio being painted, and the pixmap
 * is rendered once and kept in Qt's pixmap cache. Widget states such as a failing field are
 * dynamic properties that the style sheet selects on, so a change has to repolish the widget.
 */
#include "config/app_theme.h"

#include "config/focus_ring.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmapCache>
#include <QSet>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleHints>
#include <QSvgRenderer>
#include <QTableView>
#include <QWidget>
#include <optional>

// Stays outside the unnamed namespace because Q_INIT_RESOURCE declares the function it calls and
// has to be used at global scope. Calling it repeatedly is harmless, so each entry point that
// reads a resource may call it first.
static void initAssets()
{
    // The resources live in a static library: without this reference the linker may drop them.
    Q_INIT_RESOURCE(app);
}

namespace {

QString iconPath(const QString& name)
{
    return QStringLiteral(":/icons/") + name + QStringLiteral(".svg");
}

// Draws the SVG in its own colours and then floods the result with the wanted one. A file that is
// missing or cannot be parsed gives a fully transparent image of the requested size, not a null
// one.
QImage renderRecoloured(const QString& name, const QColor& color, const QSize& pixelSize)
{
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, and the SVG paints only its own shapes. Without
    // this fill the leftover alpha would survive the recolouring below.
    image.fill(Qt::transparent);
    QSvgRenderer renderer(iconPath(name));
    if (!renderer.isValid())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixelSize)));
    // Keep the icon's shape (alpha) and replace its colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // With SourceIn the fill is multiplied by the alpha already in the image, so empty pixels stay
    // empty and smoothed edges stay smooth. A translucent colour makes the whole icon translucent.
    painter.fillRect(image.rect(), color);
    return image;
}

// Renders the SVG at whatever size and ratio the button or label asks for, so icons stay sharp.
class RecolouredIconEngine final : public QIconEngine {
public:
    RecolouredIconEngine(QString name, QColor color, int size)
        : m_name(std::move(name)), m_color(std::move(color)), m_size(size)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // The rectangle is in logical pixels while scaledPixmap() expects device pixels. For a 20
        // by 20 rectangle at ratio 1.5 it is asked for 30 by 30, divides back to a side of 20, and
        // AppTheme::pixmap() renders 20 * 1.5 = 30 pixels, so nothing is scaled up when drawn.
        const QPixmap pm = scaledPixmap(rect.size() * dpr, mode, state, dpr);
        painter->drawPixmap(rect, pm);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // No ratio is known here, so the size is taken as plain pixels and the pixmap carries
        // ratio 1.
        return scaledPixmap(size, mode, state, 1.0);
    }

    // `size` is in device pixels; the pixmap carries `scale` as its device pixel ratio.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        // Guards the division below; zero or a negative ratio counts as 1.
        if (scale <= 0)
            scale = 1.0;
        // Icons are square, so the shorter side decides: 48 by 32 at ratio 2 gives 16 logical
        // pixels. The lower bound of 1 keeps an empty size from asking for an image without
        // pixels.
        const int side = qMax(1, qRound(qMin(size.width(), size.height()) / scale));
        QColor c = m_color;
        // Disabled icons are the same shape at 38% of the colour's own opacity. The alpha is part
        // of the cache key in AppTheme::pixmap(), so the normal and the disabled picture do not
        // replace each other.
        if (mode == QIcon::Disabled)
            c.setAlphaF(c.alphaF() * 0.38);
        return AppTheme::pixmap(m_name, c, side, scale);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(size.width(), size.height());
        return QSize(side, side);
    }

    // The size given at construction is only reported here as the natural size; painting follows
    // the rectangle or size that the caller passes.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(m_size, m_size)}; }
    QString key() const override { return QStringLiteral("quorvel-recoloured-svg"); }
    // QIcon calls this when a shared icon has to detach, and the new engine then belongs to that
    // copy. A field added to the class has to be passed on here as well.
    QIconEngine* clone() const override { return new RecolouredIconEngine(m_name, m_color, m_size); }
    QString iconName() override { return m_name; }

private:
    QString m_name;
    QColor m_color;
    int m_size;
};

} // namespace

bool AppTheme::registerFonts()
{
    // The lambda runs on the first call only, and its result is kept for the life of the process.
    // Later calls neither register the fonts twice nor retry one that failed.
    static const bool loaded = [] {
        initAssets();
        bool any = false;
        for (const char* file :
             {"Poppins-Regular.ttf", "Poppins-Medium.ttf", "Poppins-SemiBold.ttf", "Poppins-Bold.ttf"}) {
            const int id =
                QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/") + QLatin1String(file));
            // One missing weight is logged and skipped. The function reports true as soon as at
            // least one file was loaded, so true does not mean that all four weights are present.
            if (id < 0)
                qWarning("Could not load the font %s", file);
            else
                any = true;
        }
        return any;
    }();
    return loaded;
}

QFont AppTheme::font(int pixelSize, int weight)
{
    QFont f(QStringLiteral("Poppins"));
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

bool AppTheme::hasIcon(const QString& name)
{
    initAssets();
    return QFile::exists(iconPath(name));
}

// `size` is the side in logical pixels. The picture holds size times ratio real pixels and carries
// the ratio, so layouts still see the logical size. An unknown name gives a null pixmap.
QPixmap AppTheme::pixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio)
{
    initAssets();
    // A ratio of zero or less means "use the application's", and without an application object it
    // is 1.
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : (qApp ? qApp->devicePixelRatio() : 1.0);
    // The key holds everything that changes the pixels: name, colour with alpha, logical size and
    // ratio. A 24 pixel opaque red "save" at ratio 2 becomes "qv-icon:save:ffff0000:24:2".
    // Anything new that affects the drawing must be added here, or stale pictures come back from
    // the cache.
    const QString key =
        QStringLiteral("qv-icon:%1:%2:%3:%4").arg(name).arg(color.rgba(), 0, 16).arg(size).arg(dpr);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    if (!hasIcon(name)) {
        // Failures are not put in the pixmap cache, so each repaint with a bad name arrives here
        // again; the set limits the log to one line per name.
        static QSet<QString> warned;
        if (!warned.contains(name)) {
            warned.insert(name);
            qWarning("Unknown icon \"%s\"", qPrintable(name));
        }
        return {};
    }
    // Rounded to whole pixels, for example 24 at ratio 1.25 gives 30, and never below 1.
    const int side = qMax(1, qRound(size * dpr));
    QPixmap pm = QPixmap::fromImage(renderRecoloured(name, color, QSize(side, side)));
    pm.setDevicePixelRatio(dpr);
    QPixmapCache::insert(key, pm);
    return pm;
}

QIcon AppTheme::icon(const QString& name, const QColor& color, int size)
{
    if (!hasIcon(name)) {
        pixmap(name, color, size); // warns once
        return {};
    }
    // QIcon takes ownership of the engine. Nothing is rendered yet: the drawing happens when a
    // size is first asked for.
    return QIcon(new RecolouredIconEngine(name, color, size));
}

QColor AppTheme::tint(QRgb color, qreal opacity)
{
    return tint(QColor::fromRgba(color), opacity);
}

QColor AppTheme::tint(const QColor& color, qreal opacity)
{
    QColor c = color;
    // The opacity replaces the colour's own alpha instead of multiplying it, so tinting a colour
    // twice leaves just the second opacity. Values outside 0 to 1 are clamped.
    c.setAlphaF(qBound(0.0, opacity, 1.0));
    return c;
}

QString AppTheme::css(const QColor& color)
{
    // Writes the alpha as a fraction with three decimals: black at 0.10 becomes "rgba(0, 0, 0,
    // 0.100)". QString::number() uses a point whatever the locale, which the style sheet syntax
    // needs.
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 3));
}

void AppTheme::repolish(QWidget* widget)
{
    if (!widget)
        return;
    // Qt does not re-evaluate property selectors when a dynamic property changes. Taking the style
    // off and putting it on again makes it match the rules anew.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

void AppTheme::setStyleProperty(QWidget* widget, const char* name, const QVariant& value)
{
    // An unchanged value returns early, which spares a costly repolish when validation runs on
    // each keystroke. A property never set reads as an invalid variant, so a first `false` still
    // gets stored.
    if (!widget || widget->property(name) == value)
        return;
    widget->setProperty(name, value);
    repolish(widget);
}

void AppTheme::setError(QWidget* field, bool failing)
{
    setStyleProperty(field, "error", failing);
}

void AppTheme::addShadow(QWidget* widget, int elevation, qreal opacity)
{
    if (!widget || elevation <= 0)
        return;
    auto* shadow = new QGraphicsDropShadowEffect(widget);
    // Blur and offset grow with the elevation: 4 gives a blur of 18 and an offset of 2, while 1
    // gives 9 and, through the lower bound, 1.
    shadow->setBlurRadius(6 + elevation * 3);
    shadow->setOffset(0, qMax(1, elevation / 2));
    shadow->setColor(tint(0xFF000000, opacity));
    // The widget owns the effect and deletes the one it had before, so calling this again replaces
    // the shadow. An elevation of zero or less returns earlier and leaves an existing effect in
    // place.
    widget->setGraphicsEffect(shadow);
}

void AppTheme::makeCard(QWidget* widget, int elevation)
{
    if (!widget)
        return;
    // A plain QWidget subclass does not paint a style sheet background unless this attribute is
    // set; the card rule's fill and border depend on it.
    widget->setAttribute(Qt::WA_StyledBackground, true);
    setStyleProperty(widget, "card", true);
    addShadow(widget, elevation);
}

void AppTheme::setupTable(QTableView* table)
{
    if (!table)
        return;
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setShowGrid(false);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(40);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setHighlightSections(false);
}

// Builds the sheet from the colour members as they are at the moment of the call, so apply() has
// to assign the neutrals first. In the templates a placeholder's number is its position in arg(),
// not its order in the text. Where two selectors are equally specific the later rule wins, so the
// order of the blocks matters.
QString AppTheme::styleSheet()
{
    const QString green = QColor::fromRgb(primary).name();
    const QString greenDark = QColor::fromRgb(primaryDark).name();
    const QString greenHover = QStringLiteral("#388E3C");
    const QString red = QColor::fromRgb(error).name();
    const QString blue = QColor::fromRgb(secondary).name();
    const QString orange = QColor::fromRgb(warning).name();
    const QString borderC = QColor::fromRgb(border).name();
    const QString mainText = QColor::fromRgb(textPrimary).name();
    const QString secondaryText = QColor::fromRgb(textSecondary).name();
    const QString hint = QColor::fromRgb(textHint).name();
    const QString bg = QColor::fromRgb(background).name();
    const QString chipBg = QColor::fromRgb(chip).name();
    const QString base = QColor::fromRgb(surface).name();
    const QString raisedBg = QColor::fromRgb(raised).name();
    const QString fieldBorder = QColor::fromRgb(outline).name();
    // A bare "r, g, b" triple, so that each rule can add its own opacity. Hovering lightens a dark
    // surface with white and darkens a light one with black.
    const QString overlay = isDark() ? QStringLiteral("255, 255, 255") : QStringLiteral("0, 0, 0");
    const QString greenTint = css(tint(primary, 0.10));
    const QString greenSelection = css(tint(primary, 0.10));

    QString s;
    // Fields: rounded outlines, green when focused, red when marked as failing. The padding shrinks
    // by one pixel when the border grows so that the text does not jump.
    const QString fields =
        QStringLiteral("QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QDateEdit, "
                       "QDateTimeEdit, QComboBox");
    // A suffix after a comma list would bind to the last selector alone, so it is added to each
    // one: "QLineEdit, QComboBox" with ":hover" becomes "QLineEdit:hover, QComboBox:hover". The
    // split expects a comma and one space exactly.
    auto each = [](const QString& selectors, const QString& suffix) {
        QStringList out;
        for (const QString& sel : selectors.split(QStringLiteral(", ")))
            out << sel + suffix;
        return out.join(QStringLiteral(", "));
    };
    s +=
        fields + QStringLiteral(" { background: %4; color: %1; border: 1px solid %2; border-radius: 10px; "
                                "padding: 9px 12px; selection-background-color: %3; selection-color: %1; }\n")
                     .arg(mainText, fieldBorder, css(tint(primary, 0.25)), base);
    s += each(fields, QStringLiteral(":hover")) +
         QStringLiteral(" { border-color: %1; }\n").arg(secondaryText);
    // Border plus padding stays equal: 1 + 9 and 2 + 8 are both 10 vertically, 1 + 12 and 2 + 11
    // both 13 horizontally.
    s += each(fields, QStringLiteral(":focus")) +
         QStringLiteral(" { border: 2px solid %1; padding: 8px 11px; }\n").arg(green);
    // Comes after the hover and focus rules, which are equally specific, so a failing field stays
    // red under the mouse.
    s += each(fields, QStringLiteral("[error=\"true\"]")) +
         QStringLiteral(" { border: 1px solid %1; }\n").arg(red);
    // Needed for a failing field that has the focus: without it the 1 pixel error border would
    // meet the smaller focus padding, and the text would shift.
    s += each(fields, QStringLiteral("[error=\"true\"]:focus")) +
         QStringLiteral(" { border: 2px solid %1; padding: 8px 11px; }\n").arg(red);
    s += each(fields, QStringLiteral(":disabled")) +
         QStringLiteral(" { background: %1; color: %2; border-color: %3; }\n").arg(bg, hint, borderC);
    s += QStringLiteral("QLineEdit[readOnly=\"true\"] { background: %1; }\n").arg(bg);
    s += QStringLiteral("QPlainTextEdit, QTextEdit { padding: 6px 8px; }\n");
    s += QStringLiteral(
             // A list that drops below (or above) the box, sized to its rows; the style's own
             // popup over the box is cut at the screen's edge with its last entries out of sight.
             "QComboBox { padding-right: 32px; combobox-popup: 0; }\n"
             "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; "
             "width: 28px; border: none; }\n"
             "QComboBox::down-arrow { image: url(:/icons/theme/expand_more.svg); width: 20px; height: 20px; "
             "}\n"
             // The list is sized for its rows alone: room above or below them would cut the last one.
             "QComboBox QAbstractItemView { background: %4; color: %3; border: 1px solid %1; "
             "border-radius: 8px; padding: 0 6px; outline: 0; selection-background-color: %2; "
             "selection-color: %3; }\n"
             "QComboBox QAbstractItemView::item { min-height: 30px; }\n")
             .arg(borderC, greenSelection, mainText, base);
    s += QStringLiteral(
        "QSpinBox, QDoubleSpinBox, QDateEdit, QDateTimeEdit { padding-right: 26px; }\n"
        "QSpinBox::up-button, QDoubleSpinBox::up-button, QDateEdit::up-button, QDateTimeEdit::up-button "
        "{ subcontrol-origin: border; subcontrol-position: top right; width: 24px; border: none; "
        "margin: 4px 4px 0 0; }\n"
        "QSpinBox::down-button, QDoubleSpinBox::down-button, QDateEdit::down-button, "
        "QDateTimeEdit::down-button { subcontrol-origin: border; subcontrol-position: bottom right; "
        "width: 24px; border: none; margin: 0 4px 4px 0; }\n"
        "QSpinBox::up-arrow, QDoubleSpinBox::up-arrow, QDateEdit::up-arrow, QDateTimeEdit::up-arrow "
        "{ image: url(:/icons/theme/expand_less.svg); width: 16px; height: 16px; }\n"
        "QSpinBox::down-arrow, QDoubleSpinBox::down-arrow, QDateEdit::down-arrow, "
        "QDateTimeEdit::down-arrow { image: url(:/icons/theme/expand_more.svg); width: 16px; height: 16px; "
        "}\n"
        "QDateEdit::drop-down, QDateTimeEdit::drop-down { subcontrol-origin: padding; "
        "subcontrol-position: center right; width: 28px; border: none; }\n");

    // Buttons: green filled with white text; variants by the "kind" property.
    s += QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px; "
                        "padding: 10px 20px; font-weight: 600; }\n"
                        "QPushButton:hover { background: %2; }\n"
                        "QPushButton:pressed { background: %3; }\n"
                        "QPushButton:focus { outline: none; }\n"
                        "QPushButton:disabled { background: %4; color: white; }\n")
             .arg(green, greenHover, greenDark,
                  isDark() ? QStringLiteral("#3D5C40") : QStringLiteral("#A5C9A7"));
    s += QStringLiteral("QPushButton[kind=\"secondary\"] { background: %1; }\n"
                        "QPushButton[kind=\"secondary\"]:hover { background: #1E88E5; }\n"
                        "QPushButton[kind=\"secondary\"]:pressed { background: #1565C0; }\n"
                        "QPushButton[kind=\"danger\"] { background: %2; }\n"
                        "QPushButton[kind=\"danger\"]:hover { background: #E53935; }\n"
                        "QPushButton[kind=\"danger\"]:pressed { background: #C62828; }\n"
                        "QPushButton[kind=\"warning\"] { background: %3; }\n"
                        "QPushButton[kind=\"warning\"]:hover { background: #FB8C00; }\n"
                        "QPushButton[kind=\"warning\"]:pressed { background: #EF6C00; }\n")
             .arg(blue, red, orange);
    // The filled look's 20 pixels at the sides are kept as 19 of padding plus 1 of border. These
    // rules follow the plain ":disabled" one and are as specific, so a disabled button here stays
    // transparent and just its text and outline turn grey.
    s += QStringLiteral(
             "QPushButton[kind=\"outlined\"] { background: transparent; color: %1; border: 1px solid %1; "
             "padding: 8px 19px; }\n"
             "QPushButton[kind=\"outlined\"]:hover { background: %2; }\n"
             "QPushButton[kind=\"outlined\"]:disabled { color: %3; border-color: %4; }\n"
             "QPushButton[kind=\"text\"] { background: transparent; color: %1; padding: 9px 12px; }\n"
             "QPushButton[kind=\"text\"]:hover { background: %2; }\n"
             "QPushButton[kind=\"text\"]:disabled { color: %3; }\n")
             .arg(green, greenTint, hint, borderC);

    s += QStringLiteral(
             "QToolButton { background: transparent; border: none; border-radius: 8px; padding: 6px; "
             "color: %1; }\n"
             "QToolButton:hover { background: rgba(%4, 0.06); }\n"
             "QToolButton:pressed { background: rgba(%4, 0.12); }\n"
             "QToolButton:checked { background: %2; color: %3; }\n"
             "QToolButton::menu-indicator { image: none; }\n")
             .arg(secondaryText, greenTint, green, overlay);

    // Cards, chips and text styles.
    s += QStringLiteral(
             "*[card=\"true\"] { background: %4; border: 1px solid %1; border-radius: 16px; }\n"
             "QLabel[chip=\"true\"] { background: %2; color: %3; border-radius: 14px; padding: 4px 12px; }\n")
             .arg(borderC, chipBg, secondaryText, base);
    // Labels choose a look through the textStyle property. On a label that is already styled,
    // change it with setStyleProperty(), or the old look remains.
    s += QStringLiteral("QLabel[textStyle=\"caption\"] { color: %1; font-size: 12px; }\n"
                        "QLabel[textStyle=\"secondary\"] { color: %2; font-size: 14px; }\n"
                        "QLabel[textStyle=\"title\"] { color: %3; font-size: 18px; font-weight: 600; }\n"
                        "QLabel[textStyle=\"headline\"] { color: %3; font-size: 24px; font-weight: 700; }\n"
                        "QLabel[textStyle=\"error\"] { color: %4; font-size: 12px; }\n")
             .arg(hint, secondaryText, mainText, red);

    // Tabs: grey labels, the selected one green with a green underline.
    s += QStringLiteral(
             "QTabWidget::pane { border: none; background: transparent; }\n"
             "QTabBar { qproperty-drawBase: 0; background: transparent; }\n"
             "QTabBar::tab { background: transparent; color: %1; padding: 12px 20px; border: none; "
             "border-bottom: 2px solid transparent; font-weight: 500; }\n"
             "QTabBar::tab:hover { color: %2; background: %3; }\n"
             "QTabBar::tab:selected { color: %4; border-bottom: 3px solid %4; font-weight: 600; }\n")
             .arg(secondaryText, mainText, QStringLiteral("rgba(%1, 0.04)").arg(overlay), green);

    // Tables and lists.
    s += QStringLiteral(
             "QTableView, QTreeView, QListView { background: %5; color: %3; alternate-background-color: %6; "
             "border: 1px solid %1; border-radius: 12px; gridline-color: %7; "
             "selection-background-color: %2; selection-color: %3; outline: 0; }\n"
             "QTableView::item, QTreeView::item { border: none; padding: 6px 10px; }\n"
             "QHeaderView { background: transparent; }\n"
             "QHeaderView::section { background: %6; color: %4; font-weight: 600; border: none; "
             "border-bottom: 1px solid %1; padding: 10px 10px; }\n"
             "QTableCornerButton::section { background: %6; border: none; }\n")
             .arg(borderC, greenSelection, mainText, secondaryText, base, raisedBg, chipBg);

    // Slim scroll bars.
    s += QStringLiteral("QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }\n"
                        "QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }\n"
                        "QScrollBar::handle { background: %2; border-radius: 3px; }\n"
                        "QScrollBar::handle:vertical { min-height: 32px; }\n"
                        "QScrollBar::handle:horizontal { min-width: 32px; }\n"
                        "QScrollBar::handle:hover { background: %1; }\n"
                        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }\n"
                        "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }\n")
             .arg(hint, fieldBorder);
    s += QStringLiteral("QScrollArea { background: transparent; border: none; }\n");

    // Menus, tooltips, dialogs, check boxes, progress bars.
    s += QStringLiteral("QMenu { background: %6; border: 1px solid %1; border-radius: 10px; padding: 6px; }\n"
                        "QMenu::item { padding: 8px 28px 8px 14px; border-radius: 6px; color: %2; }\n"
                        "QMenu::item:selected { background: %3; color: %4; }\n"
                        "QMenu::separator { height: 1px; background: %1; margin: 4px 8px; }\n"
                        "QToolTip { background: #424242; color: white; border: none; border-radius: 6px; "
                        "padding: 5px 9px; }\n"
                        "QDialog, QMessageBox { background: %6; }\n"
                        "QProgressBar { background: %5; border: none; border-radius: 4px; height: 8px; "
                        "text-align: center; color: transparent; }\n"
                        "QProgressBar::chunk { background: %4; border-radius: 4px; }\n")
             .arg(borderC, mainText, greenTint, green, chipBg, base);
    s += QStringLiteral(
        "QCheckBox, QRadioButton { spacing: 8px; }\n"
        "QCheckBox::indicator, QRadioButton::indicator { width: 22px; height: 22px; }\n"
        "QCheckBox::indicator:unchecked { image: url(:/icons/theme/check_box_outline_blank.svg); }\n"
        "QCheckBox::indicator:checked { image: url(:/icons/theme/check_box.svg); }\n"
        "QCheckBox::indicator:disabled { image: url(:/icons/theme/check_box_outline_blank_disabled.svg); }\n"
        "QRadioButton::indicator:unchecked { image: url(:/icons/theme/radio_button_unchecked.svg); }\n"
        "QRadioButton::indicator:checked { image: url(:/icons/theme/radio_button_checked.svg); }\n");
    // The object name is the one Qt gives the calendar's own navigation bar. The longer selectors
    // outrank the general tool button and table rules, which would otherwise bring grey text and a
    // rounded border into the calendar.
    s += QStringLiteral(
             "QCalendarWidget QWidget#qt_calendar_navigationbar { background: %1; }\n"
             "QCalendarWidget QToolButton { color: white; font-weight: 600; }\n"
             "QCalendarWidget QAbstractItemView { selection-background-color: %1; selection-color: white; "
             "border: none; border-radius: 0; }\n")
             .arg(green);
    return s;
}

// The comparison is exact, capitals included. Anything else, an empty setting too, means Light.
AppTheme::Mode AppTheme::modeOf(const QString& setting)
{
    if (setting == QLatin1String("Dark"))
        return Mode::Dark;
    if (setting == QLatin1String("System"))
        return Mode::System;
    return Mode::Light;
}

namespace {

// The palette the desktop gave the application before the theme replaced it.
std::optional<QPalette>& desktopPalette()
{
    // Empty until the first apply(). Until then the application's palette is still the desktop's
    // own, which is why the reader can fall back to it.
    static std::optional<QPalette> palette;
    return palette;
}

} // namespace

bool AppTheme::desktopPrefersDark()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    // Sources are asked in order of reliability: Qt's own answer where the version has one and it
    // is known, then the GTK theme's name, then the palette's colours.
    if (const Qt::ColorScheme scheme = QGuiApplication::styleHints()->colorScheme();
        scheme != Qt::ColorScheme::Unknown)
        return scheme == Qt::ColorScheme::Dark;
#endif
    // Matches endings such as "Adwaita:dark" or "Something-dark", in any case.
    const QString gtkTheme = qEnvironmentVariable("GTK_THEME");
    if (gtkTheme.endsWith(QLatin1String(":dark"), Qt::CaseInsensitive) ||
        gtkTheme.endsWith(QLatin1String("-dark"), Qt::CaseInsensitive))
        return true;
    // Uses the saved palette because after apply() the current one is the theme's, and System
    // would then just confirm whatever is shown. A window colour darker than its text means a dark
    // desktop: 50 against 240 is dark, 240 against 50 is not.
    const QPalette desktop = desktopPalette().value_or(QGuiApplication::palette());
    return desktop.color(QPalette::Window).lightness() < desktop.color(QPalette::WindowText).lightness();
}

void AppTheme::apply(Mode mode)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    registerFonts();
    static bool styled = false;
    if (!styled) {
        // Must run before the style and palette are replaced below, as the desktop's colours
        // cannot be read from the application palette afterwards.
        desktopPalette() = QGuiApplication::palette();
        // If the style cannot be created, the platform's own stays in use. QApplication takes
        // ownership of the new one.
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(fusion);
        QApplication::setFont(font(14));
    }
    const bool dark = mode == Mode::Dark || (mode == Mode::System && desktopPrefersDark());
    // Light chosen after System on a light desktop ends here, without restyling each widget again.
    // The first call goes on even when the mode already matches, because no palette or sheet has
    // been installed yet.
    if (styled && dark == isDark())
        return;
    styled = true;

    const Palette::Neutrals& n = dark ? Palette::dark : Palette::light;
    // From here on the members describe the new mode. The palette and styleSheet() below both read
    // them, so these assignments have to stay first.
    surface = n.surface;
    background = n.background;
    raised = n.raised;
    textPrimary = n.textPrimary;
    textSecondary = n.textSecondary;
    textHint = n.textHint;
    border = n.border;
    chip = n.chip;
    outline = n.outline;
    snackbar = n.snackbar;

    // Starts from the current palette, so roles not set below keep their values. It colours what
    // the style sheet does not name.
    QPalette pal = QApplication::palette();
    const QColor main = QColor::fromRgb(textPrimary);
    pal.setColor(QPalette::Window, QColor::fromRgb(background));
    pal.setColor(QPalette::WindowText, main);
    pal.setColor(QPalette::Base, QColor::fromRgb(surface));
    pal.setColor(QPalette::AlternateBase, QColor::fromRgb(raised));
    pal.setColor(QPalette::Text, main);
    pal.setColor(QPalette::ButtonText, main);
    pal.setColor(QPalette::Button, QColor::fromRgb(surface));
    pal.setColor(QPalette::Light, QColor::fromRgb(raised));
    pal.setColor(QPalette::Midlight, QColor::fromRgb(chip));
    pal.setColor(QPalette::Dark, QColor::fromRgb(outline));
    pal.setColor(QPalette::Highlight, QColor::fromRgb(primary));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::PlaceholderText, QColor::fromRgb(textHint));
    pal.setColor(QPalette::ToolTipBase, QColor::fromRgb(snackbar));
    pal.setColor(QPalette::ToolTipText, Qt::white);
    pal.setColor(QPalette::Link, QColor::fromRgb(dark ? lightBlue : secondary));
    pal.setColor(QPalette::Mid, QColor::fromRgb(border));
    // setColor() without a group writes all groups, so the disabled colours have to come after the
    // general ones or they would be overwritten.
    pal.setColor(QPalette::Disabled, QPalette::Text, QColor::fromRgb(textHint));
    pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor::fromRgb(textHint));
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, QColor::fromRgb(textHint));
    QApplication::setPalette(pal);

    // Setting the sheet on the application makes Qt restyle all existing widgets, so open windows
    // change at once.
    app->setStyleSheet(styleSheet());
    // Focus shown by a ring of its own (the style sheet keeps buttons' dotted focus frames off).
    FocusRing::install();
}
