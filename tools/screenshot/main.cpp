// Renders one screen of the application into a PNG, offscreen, on a throw-away home:
//
//   quorvel-screenshot --role admin --route /dashboard --size 1280x800 --out dashboard.png
//   quorvel-screenshot --role none --route /login --set usernameField=admin --set passwordField=x
//                      --click signInButton --out failed-sign-in.png
//   quorvel-screenshot --route /sales --enter searchField=Amox --set searchField=para --out sales.png
//   quorvel-screenshot --route /reports --tab "Best Sellers" --out best-sellers.png
//   quorvel-screenshot --route /users --tab 2 --out roles.png
//   quorvel-screenshot --route /stock-take --keys "stockTakeTable=240|1195|" --out stock-take.png
//   quorvel-screenshot --route /inventory --stock-card AMX-2401 --out stock-card.png
//   quorvel-screenshot --gallery --out theme.png
//   quorvel-screenshot --route /sales --enter searchField=Amox --click completeSaleButton --preview
//                      --out receipt-preview.png
//
// It seeds a temporary documents folder and preference file exactly like a first start, adds the
// demo pharmacy that `quorvel-pharmacy --demo-data` writes (services/demo_data.h), signs in as the
// chosen role (or nobody), opens the route in the real MyApp window, waits for entrance animations
// and live queries, and grabs the window with any dialog open over it.
#include "config/app_theme.h"
#include "database/app_database.h"
#include "database/records.h"
#include "platform/file_dialogs.h"
#include "platform/folders.h"
#include "platform/gui/qt_print_service.h"
#include "platform/preference_store.h"
#include "platform/print_service.h"
#include "screenshot/gallery.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "services/demo_data.h"
#include "services/settings_service.h"
#include "services/startup.h"
#include "util/futures.h"
#include "views/my_app.h"
#include "views/navigator.h"
#include "views/stock/stock_card_dialog.h"
#include "widgets/screen_scaffold.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTabBar>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

namespace {

// Screenshots never open native dialogs or print (with --preview a print opens the application's
// own preview, which sends nothing to a printer by itself).
class NoDialogs final : public FileDialogs {
public:
    // An empty result means no file was chosen, and it comes back at once, so nothing blocks on a
    // window that nobody could answer.
    std::optional<QString> saveFile(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<QString> openFile(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<QString> chooseFolder(const QString&) override { return std::nullopt; }
};

// Both print calls hand back futures that have already finished, so code waiting for a print
// carries on immediately, as if it had succeeded.
class NoPrinter final : public PrintService {
public:
    QFuture<void> printAndPreview(const QString&, std::shared_ptr<const PrintableDocument>,
                                  PreviewPrinting) override
    {
        return Futures::readyVoid();
    }
    PrintJob print(const QString&, std::shared_ptr<const PrintableDocument>, const QString&) override
    {
        return {Futures::readyVoid(), Futures::readyVoid()};
    }
    // One printer is reported so that screens listing printers have an entry to show, yet none is
    // the default.
    QStringList printerNames() const override { return {QStringLiteral("Counter Receipts")}; }
    QString defaultPrinterName() const override { return {}; }
    // Keeps in step with printerNames(): "Counter Receipts" yields default-constructed papers, any
    // other name yields nothing.
    std::optional<PrinterPapers> papersOf(const QString& name) const override
    {
        return printerNames().contains(name) ? std::optional<PrinterPapers>(PrinterPapers{}) : std::nullopt;
    }
};

// Runs the event loop for at least the given time, since app.exec() is never called here. Timers,
// animations, repaints and results posted from other threads advance only during such calls; zero
// or a negative time returns without processing anything.
void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents() does not deliver deleteLater() requests, so they are sent explicitly.
        // Otherwise widgets already discarded would linger and could still be found by name or
        // painted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The short sleep yields the processor to other threads between passes.
        QThread::msleep(5);
    }
}

// Types into the widget as a keyboard would, each character a key press; "|" presses Enter. The
// keys go to whatever holds the focus after each one (an editor a table opened, for instance).
void typeKeys(QWidget* widget, const QString& keys)
{
    // The focus change gets time to take effect before the first key looks up the focus widget.
    widget->setFocus();
    settle(50);
    for (const QChar ch : keys) {
        // Looked up again for each character, because an earlier key may have moved the focus; the
        // named widget is the fallback when nothing has it. With "240|1195|" the keys are 2, 4, 0,
        // Enter, 1, 1, 9, 5, Enter, and the second number goes wherever the first Enter left the
        // focus.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : widget;
        const bool enter = ch == QLatin1Char('|');
        // Qt's key codes for letters and digits equal their upper-case character codes, so "a" is
        // sent as Key_A while the text keeps its lower case.
        const int key = enter ? int(Qt::Key_Return) : int(ch.toUpper().unicode());
        const QString text = enter ? QStringLiteral("\r") : QString(ch);
        // sendEvent() delivers synchronously and does not take ownership, so the events can live
        // on the stack.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(target, &press);
        QCoreApplication::sendEvent(target, &release);
        // Enter gets a longer pause than a plain character, as it may commit an editor and open
        // the next.
        settle(enter ? 60 : 10);
    }
}

// Returns the exit code, so that main() can report and leave in one statement. Errors go to
// stderr, the success line to stdout.
int fail(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    // The platform plugin is chosen when QApplication is constructed, so this has to come first. A
    // value already in the environment wins, which allows running on a real display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel Pharmacy Screenshot"));

    // The order of options on the command line matters only within one repeatable option. Across
    // options the blocks below fix it: drawer, --enter, --keys, --stock-card, tabs by text, --set,
    // --click, tabs by index.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders a route of the application into a PNG."));
    parser.addHelpOption();
    const QCommandLineOption roleOption(QStringLiteral("role"),
                                        QStringLiteral("Sign in as admin, cashier, stockmanager or none."),
                                        QStringLiteral("role"), QStringLiteral("admin"));
    const QCommandLineOption routeOption(QStringLiteral("route"),
                                         QStringLiteral("The route to open (default /)."),
                                         QStringLiteral("route"), QStringLiteral("/"));
    const QCommandLineOption sizeOption(QStringLiteral("size"),
                                        QStringLiteral("Window size WxH (default 1280x800)."),
                                        QStringLiteral("size"), QStringLiteral("1280x800"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("The PNG file to write."),
                                       QStringLiteral("file"), QStringLiteral("screenshot.png"));
    const QCommandLineOption waitOption(
        QStringLiteral("wait"), QStringLiteral("Milliseconds to let the screen settle (default 1500)."),
        QStringLiteral("ms"), QStringLiteral("1500"));
    const QCommandLineOption pushOption(
        QStringLiteral("push"), QStringLiteral("Open the route on top of the dashboard instead of alone."));
    const QCommandLineOption drawerOption(QStringLiteral("open-drawer"),
                                          QStringLiteral("Open the navigation drawer (narrow windows)."));
    const QCommandLineOption scaleOption(QStringLiteral("scale"),
                                         QStringLiteral("Device pixel ratio of the PNG (default 1)."),
                                         QStringLiteral("ratio"), QStringLiteral("1"));
    const QCommandLineOption galleryOption(
        QStringLiteral("gallery"),
        QStringLiteral("Render the theme gallery (every styled control) instead of a route."));
    const QCommandLineOption themeOption(QStringLiteral("theme"),
                                         QStringLiteral("The \"Theme\" setting: Light, Dark or System."),
                                         QStringLiteral("theme"));
    const QCommandLineOption setOption(
        QStringLiteral("set"),
        QStringLiteral("Type text into the line edit with that object name (repeatable)."),
        QStringLiteral("objectName=text"));
    const QCommandLineOption clickOption(
        QStringLiteral("click"),
        QStringLiteral("Click the button with that object name (repeatable, after --set)."),
        QStringLiteral("objectName"));
    const QCommandLineOption tabOption(
        QStringLiteral("tab"),
        QStringLiteral("Select a tab: by its text in every tab bar (before --set), or "
                       "by its 0-based index in the screen's first tab bar (at the end)."),
        QStringLiteral("text|index"));
    const QCommandLineOption enterOption(
        QStringLiteral("enter"),
        QStringLiteral("Type text into the line edit with that object name and press "
                       "Enter (repeatable, in order, before --set)."),
        QStringLiteral("objectName=text"));
    const QCommandLineOption keysOption(
        QStringLiteral("keys"),
        QStringLiteral("Type into the widget with that object name key by key; \"|\" "
                       "presses Enter (repeatable, after --enter)."),
        QStringLiteral("objectName=keys"));
    const QCommandLineOption stockCardOption(
        QStringLiteral("stock-card"), QStringLiteral("Open the stock card of the batch with that number."),
        QStringLiteral("batch"));
    const QCommandLineOption previewOption(
        QStringLiteral("preview"),
        QStringLiteral("Print through the application's print service, so that a print opens its preview."));
    parser.addOptions({previewOption, roleOption, routeOption, sizeOption, outOption, waitOption, pushOption,
                       drawerOption, scaleOption, galleryOption, setOption, clickOption, tabOption,
                       enterOption, keysOption, stockCardOption, themeOption});
    // Handles --help and unknown options itself by printing a message and ending the process.
    parser.process(app);

    // "1280x800" splits into 1280 and 800. "1280" gives one part, and "0x800" or "widexhigh" a
    // part that converts to 0, so these are refused.
    const QStringList size = parser.value(sizeOption).split(QLatin1Char('x'));
    if (size.size() != 2 || size[0].toInt() <= 0 || size[1].toInt() <= 0)
        return fail(QStringLiteral("--size must look like 1280x800"));
    const QString role = parser.value(roleOption);
    // The same set of passwords seeds the database and signs in below, so the two cannot disagree.
    const InitialPasswords passwords = InitialPasswords::defaults();
    // Stays empty for the role "none", which is what later skips the sign-in.
    QString password;
    if (role == QLatin1String("admin"))
        password = passwords.admin;
    else if (role == QLatin1String("cashier"))
        password = passwords.cashier;
    else if (role == QLatin1String("stockmanager"))
        password = passwords.stockManager;
    else if (role != QLatin1String("none"))
        return fail(QStringLiteral("--role must be admin, cashier, stockmanager or none"));

    // Declared before the context, so it is destroyed after the print service that receives it.
    NoDialogs previewDialogs;
    // The folder is deleted with this object, on early returns too. Being declared before the
    // context, it goes only after the context has been destroyed.
    QTemporaryDir home;
    if (!home.isValid())
        return fail(QStringLiteral("Cannot create a temporary folder"));
    QDir(home.path()).mkpath(QStringLiteral("Documents"));
    QDir(home.path()).mkpath(QStringLiteral("Downloads"));
    // The two print services are unrelated pointer types, so one branch is converted to the base
    // pointer explicitly to give the conditional a common type.
    AppContext context({std::make_unique<FixedFolders>(home.filePath(QStringLiteral("Documents")),
                                                       home.filePath(QStringLiteral("Downloads"))),
                        std::make_unique<PreferenceStore>(home.filePath(QStringLiteral("preferences.ini"))),
                        std::make_unique<NoDialogs>(),
                        parser.isSet(previewOption)
                            ? std::unique_ptr<PrintService>(std::make_unique<QtPrintService>(previewDialogs))
                            : std::make_unique<NoPrinter>()});
    try {
        // Saved before the window is created, so the setting is in place when it starts. save()
        // takes all three groups, so company and receipt settings are passed back as they were
        // read.
        if (parser.isSet(themeOption)) {
            SettingsService& settings = context.settings();
            SystemSettings system = settings.system();
            system.theme = parser.value(themeOption);
            settings.save(settings.company(), system, settings.receipt());
        }
        // The order matters: seeding comes first, with the passwords the sign-in depends on, then
        // the demo data, and the window is built only after the sign-in has finished.
        seedDatabase(context.database(), passwords);
        Demo::fill(context.database());
        // The role doubles as the user name. For "none" the empty password short-circuits the
        // condition and no login is attempted.
        if (!password.isEmpty() && !Futures::waitFor(context.auth().login(role, password)))
            return fail(QStringLiteral("Signing in as %1 failed").arg(role));
    } catch (const std::exception& e) {
        return fail(QStringLiteral("Preparing the demo home failed: ") + QString::fromUtf8(e.what()));
    }

    const QString route = parser.value(routeOption);
    const bool push = parser.isSet(pushOption);
    // With --push the dashboard lies beneath the route, so the screen appears as one reached from
    // there; otherwise the route is the first screen.
    MyApp window(push ? QStringLiteral("/dashboard") : route);
    window.resize(size[0].toInt(), size[1].toInt());
    window.show();
    if (push)
        window.navigator()->push(route);
    // The swap comes before the first settle, so the gallery's timers fire during it.
    if (parser.isSet(galleryOption))
        window.setCentralWidget(createThemeGallery());
    // Gives the screen time to build itself, since the steps below look widgets up by name and
    // fail if they are not there.
    settle(300);
    // A pushed route can leave more than one scaffold in the window; only those visible get their
    // drawer opened.
    if (parser.isSet(drawerOption)) {
        const auto scaffolds = window.findChildren<ScreenScaffold*>();
        for (ScreenScaffold* scaffold : scaffolds) {
            if (scaffold->isVisible())
                scaffold->openDrawer();
        }
    }
    // The name is what precedes the first "=", the text everything after it, so "searchField=a=b"
    // types "a=b". An assignment without "=" gives an empty text, which clears the field.
    for (const QString& assignment : parser.values(enterOption)) {
        const QString name = assignment.section(QLatin1Char('='), 0, 0);
        auto* field = window.findChild<QLineEdit*>(name);
        if (!field)
            return fail(QStringLiteral("No line edit named ") + name);
        field->setFocus();
        // setText() replaces the content in one go and emits textChanged but not textEdited;
        // --keys is the way to send real key presses.
        field->setText(assignment.section(QLatin1Char('='), 1));
        settle(50);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &press);
        QCoreApplication::sendEvent(field, &release);
        // The next assignment may depend on what this Enter brought about, such as a list being
        // filled.
        settle(100);
    }
    // Accepts any kind of widget, not just line edits, so a table can be typed into.
    for (const QString& assignment : parser.values(keysOption)) {
        const QString name = assignment.section(QLatin1Char('='), 0, 0);
        auto* widget = window.findChild<QWidget*>(name);
        if (!widget)
            return fail(QStringLiteral("No widget named ") + name);
        typeKeys(widget, assignment.section(QLatin1Char('='), 1));
    }
    if (parser.isSet(stockCardOption)) {
        const QString batch = parser.value(stockCardOption);
        // The batch is captured by copy, so the job does not depend on this scope's variable. The
        // wait makes the id available before the dialog opens.
        const auto id = Futures::waitFor(context.database().run([batch](Connection& c) {
            // When several drugs share a batch number, the one with the lowest id is taken.
            return c.scalar(QStringLiteral("SELECT id FROM drugs WHERE batch_number = ? ORDER BY id LIMIT 1"),
                            {batch});
        }));
        if (id.isNull())
            return fail(QStringLiteral("No batch ") + batch);
        StockCardDialog::open(id.toLongLong(), window.navigator()->currentScreen());
        settle(300);
    }
    // A text that parses as a number is treated as an index and left to the last tab loop, so a
    // tab labelled with a number alone cannot be picked by its text.
    for (const QString& text : parser.values(tabOption)) {
        bool isIndex = false;
        text.toInt(&isIndex);
        if (isIndex)
            continue; // an index is applied at the end
        bool found = false;
        // The search does not stop at the first match: each tab bar with such a label is switched,
        // including bars on hidden screens.
        for (QTabBar* bar : window.findChildren<QTabBar*>()) {
            for (int i = 0; i < bar->count(); ++i) {
                // A literal ampersand is stored doubled in a tab text, so "Profit & Loss" on the
                // command line matches a tab stored as "Profit && Loss".
                if (QString(bar->tabText(i)).replace(QStringLiteral("&&"), QStringLiteral("&")) == text) {
                    bar->setCurrentIndex(i);
                    found = true;
                }
            }
        }
        if (!found)
            return fail(QStringLiteral("No tab named ") + text);
        // Lets the page behind the new tab appear before --set and --click search for its widgets.
        settle(100);
    }
    // Sets the text without focus or Enter. After --enter searchField=Amox, a --set
    // searchField=para leaves "para" standing in the field while the effect of the earlier Enter
    // remains.
    for (const QString& assignment : parser.values(setOption)) {
        const QString name = assignment.section(QLatin1Char('='), 0, 0);
        auto* field = window.findChild<QLineEdit*>(name);
        if (!field)
            return fail(QStringLiteral("No line edit named ") + name);
        field->setText(assignment.section(QLatin1Char('='), 1));
    }
    for (const QString& name : parser.values(clickOption)) {
        auto* button = window.findChild<QAbstractButton*>(name);
        if (!button)
            return fail(QStringLiteral("No button named ") + name);
        // Behaves like a user's click, so a disabled button does nothing. The pause lets a dialog
        // or screen it opens appear before the next name is looked up.
        button->click();
        settle(100);
    }
    // Indexes come last, after the clicks, and concern only the first tab bar of the current
    // screen: "--tab 2" selects its third tab. QTabBar ignores an index out of range, and a screen
    // without tabs is left as it is.
    for (const QString& value : parser.values(tabOption)) {
        bool isIndex = false;
        const int index = value.toInt(&isIndex);
        if (!isIndex)
            continue;
        if (auto* tabs = window.navigator()->currentScreen()->findChild<QTabBar*>())
            tabs->setCurrentIndex(index);
    }
    // The final wait comes after all interaction, so animations and queries started by the last
    // step can finish.
    settle(parser.value(waitOption).toInt());

    const qreal scale = parser.value(scaleOption).toDouble();
    // At scale 2 a 1280x800 window needs 2560x1600 pixels. Setting the ratio on the pixmap lets
    // the painting below keep using window coordinates.
    QPixmap shot(window.size() * scale);
    shot.setDevicePixelRatio(scale);
    // A new pixmap has undefined content, so it is filled before anything is drawn.
    shot.fill(Qt::white);
    window.render(&shot);
    // Dialogs are windows of their own: paint each open one where it stands over the window.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(top);
        if (!dialog || !dialog->isVisible())
            continue;
        QPainter painter(&shot);
        // Darkens what has been painted so far with black at 80 of 255, about 31%. With two
        // dialogs open, the first is dimmed along with the window.
        painter.fillRect(QRect(QPoint(0, 0), window.size()), QColor(0, 0, 0, 80));
        // Only one painter may be active on a pixmap, and render() opens its own, so this one must
        // end first.
        painter.end();
        // Both positions are in screen coordinates, so their difference is the place within the
        // picture: a window at (100, 50) and a dialog at (400, 250) give (300, 200).
        dialog->render(&shot, dialog->geometry().topLeft() - window.geometry().topLeft());
    }
    // The image format follows from the file name's suffix, so a name without a known one fails
    // here, as does a folder that cannot be written.
    if (!shot.save(parser.value(outOption)))
        return fail(QStringLiteral("Cannot write ") + parser.value(outOption));
    // The size printed is the window's, not the pixel size of the file: at scale 2 it still reads
    // 1280x800.
    std::printf("%s: %s as %s, %dx%d\n", qPrintable(parser.value(outOption)),
                qPrintable(parser.isSet(galleryOption) ? QStringLiteral("gallery") : route), qPrintable(role),
                window.width(), window.height());
    return 0;
}
