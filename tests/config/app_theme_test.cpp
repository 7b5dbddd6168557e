/*
 * Checks the theme by what it really produces: fonts as resolved, icons as pixels and fields as
 * grabbed images. The theme is shared by the whole application, so the tests that change it put it
 * back before they end. Fields are shown and exposed before they are grabbed, and thresholds are
 * used where an exact colour would tie the test to one shade.
 */
#include "config/app_theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QTest>

class AppThemeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppTheme::lightTheme(); }

    // The fonts and icons live in a static library's resources; a dropped resource object would
    // silently give the platform font and empty icons.
    void embeddedAssetsAreAvailable()
    {
        QVERIFY(AppTheme::registerFonts());
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Poppins")));
        for (int weight : {400, 500, 600, 700}) {
            // QFontInfo tells which font was really matched, so a substitute for an absent family
            // shows up here, where QFont would just repeat the request.
            const QFontInfo info(AppTheme::font(14, weight));
            QCOMPARE(info.family(), QStringLiteral("Poppins"));
        }
        QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("Poppins"));
        for (const char* name :
             {"dashboard", "inventory_2", "point_of_sale", "assessment", "people", "settings",
              "local_pharmacy", "menu", "warning", "trending_up", "person", "lock", "login", "info"})
            QVERIFY2(AppTheme::hasIcon(QString::fromLatin1(name)), name);
    }

    void iconsAreRecolouredKeepingTheirShape()
    {
        const QColor green = QColor::fromRgb(AppTheme::primary);
        const QPixmap pm = AppTheme::pixmap(QStringLiteral("menu"), green, 24, 1.0);
        QCOMPARE(pm.size(), QSize(24, 24));
        const QImage image = pm.toImage().convertToFormat(QImage::Format_ARGB32);
        int opaque = 0, transparent = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Half-transparent edge pixels are left out, because their colour may be rounded
                // when alpha is applied.
                if (c.alpha() == 255) {
                    ++opaque;
                    QCOMPARE(c.rgb(), green.rgb());
                } else if (c.alpha() == 0) {
                    ++transparent;
                }
            }
        }
        // Of the 576 pixels, an empty picture fails the first check and a filled square the
        // second.
        QVERIFY(opaque > 20);
        QVERIFY(transparent > 200);
        // Crisp at any size and pixel ratio a button asks for.
        const QIcon icon = AppTheme::icon(QStringLiteral("menu"), green);
        // 48 logical pixels at a ratio of 2.0 make 96 real ones.
        QCOMPARE(icon.pixmap(QSize(48, 48), 2.0).size(), QSize(96, 96));
        QVERIFY(AppTheme::icon(QStringLiteral("no_such_icon")).isNull());
    }

    void errorPropertyRestylesTheField()
    {
        QLineEdit field;
        field.resize(200, 40);
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        const QImage normal = field.grab().toImage();
        AppTheme::setError(&field, true);
        QCOMPARE(field.property("error").toBool(), true);
        const QImage failing = field.grab().toImage();
        // The middle of the top row lies on the field's border, away from its rounded corners.
        const QColor edge = failing.pixelColor(failing.width() / 2, 0);
        QVERIFY2(edge.red() > 200 && edge.green() < 120, qPrintable(edge.name()));
        AppTheme::setError(&field, false);
        // Comparing whole images proves that clearing the error leaves no trace of its style.
        QCOMPARE(field.grab().toImage(), normal);
    }

    // The "Theme" setting: what a field looks like under each choice, and back again. "System"
    // follows the desktop (here told by GTK_THEME, as a GTK desktop tells its programs).
    void themeSettingSwitchesTheLook_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QByteArray>("gtkTheme");
        QTest::addColumn<bool>("dark");
        QTest::newRow("Light") << "Light" << QByteArray() << false;
        QTest::newRow("Dark") << "Dark" << QByteArray() << true;
        QTest::newRow("System, dark desktop") << "System" << QByteArray("Adwaita:dark") << true;
        QTest::newRow("System, light desktop") << "System" << QByteArray("Adwaita") << false;
        // A setting that matches no known name falls back to the light look.
        QTest::newRow("unknown") << "Pink" << QByteArray() << false;
    }
    void themeSettingSwitchesTheLook()
    {
        QFETCH(QString, setting);
        QFETCH(QByteArray, gtkTheme);
        QFETCH(bool, dark);
        // Set before apply(), so that the "System" rows find their desktop's theme in place; the
        // other rows pass an empty value.
        qputenv("GTK_THEME", gtkTheme);
        AppTheme::apply(AppTheme::modeOf(setting));
        QCOMPARE(AppTheme::isDark(), dark);

        QLineEdit field;
        field.resize(200, 40);
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        const QImage image = field.grab().toImage();
        // The field is empty, so its centre shows the background and no text.
        const QColor inside = image.pixelColor(image.width() / 2, image.height() / 2);
        const QColor text = QApplication::palette().color(QPalette::Text);
        // Lightness runs from 0 to 255; the wide gap between the limits tells dark from light
        // without naming a shade.
        QVERIFY2(dark ? inside.lightness() < 60 : inside.lightness() > 230, qPrintable(inside.name()));
        QVERIFY2(dark ? text.lightness() > 200 : text.lightness() < 60, qPrintable(text.name()));

        // Back to light, and the variable removed, so that the next row does not inherit this
        // one's look.
        AppTheme::apply(AppTheme::Mode::Light);
        qunsetenv("GTK_THEME");
        QVERIFY(!AppTheme::isDark());
    }
};

QTEST_MAIN(AppThemeTest)
#include "app_theme_test.moc"
