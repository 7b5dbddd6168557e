// Goods in through the real window: a delivery typed by keyboard alone (scan, search, batch,
// quantity, a new batch, Ctrl+Enter), the messages at the fields, and a delivery refused whole.
#include "config/app_theme.h"
#include "database/pack_levels.h"
#include "services/settings_service.h"
#include "services/stock_entry.h"
#include "support/drug_fixtures.h"
#include "support/test_environment.h"
#include "views/deliveries/deliveries_page.h"
#include "views/deliveries/deliveries_screen.h"
#include "views/deliveries/delivery_line_editor.h"
#include "views/deliveries/delivery_lines_model.h"
#include "views/deliveries/drug_picker.h"
#include "views/my_app.h"
#include "views/navigator.h"
#include "views/routes.h"
#include "views/stock/unit_choice.h"
#include "widgets/message_bar.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using DrugFixtures::addDrug;
using EntryField = StockEntry::FieldMessage::Field;

namespace {

// Holds a signed-in database with two drugs and the real main window opened on the deliveries
// route. The window is the last member and so is destroyed first, while the environment it works
// on still exists.
class Fixture {
public:
    explicit Fixture(const QString& user = QStringLiteral("stockmanager"))
    {
        env.seed();
        env.signInAs(user);
        // The stock figures are the starting points of the sums checked later: Amoxil 40, Panadol
        // 0. Only Amoxil has a barcode, so Panadol has to be found by searching.
        amoxil = addDrug(env, {.name = "Amoxil", .quantity = 40, .barcode = QStringLiteral("600123")});
        panadol = addDrug(env, {.name = "Panadol", .quantity = 0, .categoryId = 2});
        window = std::make_unique<MyApp>(Routes::deliveries);
        window->resize(1280, 800);
        window->show();
        // Keys are sent to the application's focus widget, and there is one only while a window of
        // the application is active.
        window->activateWindow();
    }

    // Null while another screen is current. editor() and catalogueArrived() use the result
    // unchecked, so the tests wait for "page() && catalogueArrived()" in that order.
    DeliveriesPage* page() const
    {
        auto* screen = qobject_cast<DeliveriesScreen*>(window->navigator()->currentScreen());
        return screen ? screen->page() : nullptr;
    }
    DeliveryLineEditor* editor() const { return page()->lineEditor(); }
    // Exactly the two drugs of the constructor. A test that adds a third before the catalogue
    // loads would wait here in vain.
    bool catalogueArrived() const { return editor()->picker()->drugs().size() == 2; }

    // Keys go where the focus is, as a user's keyboard sends them.
    static void type(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    TestEnvironment env;
    Drug amoxil;
    Drug panadol;
    std::unique_ptr<MyApp> window;
};

} // namespace

// Each test builds its own Fixture, so stock and movements start afresh, and waits for the
// catalogue before it touches the line editor. Lines gather on the page first; stock changes only
// when the delivery is received, which the message bar reports later, hence the QTRY waits there.
class DeliveriesScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppTheme::lightTheme(); }
    // The last message is shared by all tests. A Success left by the one before would end the next
    // wait before its delivery was received.
    void init() { MessageBar::clearLast(); }

    void aDeliveryByKeyboardOnly()
    {
        Fixture f;
        QTRY_VERIFY(f.page() && f.catalogueArrived());
        // The page puts the focus on the reference by itself; no click comes before the first key.
        QTRY_COMPARE(QApplication::focusWidget(), f.page()->referenceField());
        QLineEdit* search = f.editor()->picker()->searchField();

        f.type(QStringLiteral("INV-77"));
        f.press(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), search);

        // A scanner types the barcode and Enter; the quantity follows.
        f.type(QStringLiteral("600123"));
        f.press(Qt::Key_Return);
        // Compared without waiting: the barcode is matched against the catalogue already loaded,
        // within the key press.
        QCOMPARE(QApplication::focusWidget(), f.editor()->quantityField());
        f.type(QStringLiteral("20"));
        // With an existing batch the quantity is the last thing needed, so Enter adds the line and
        // the focus returns to the search for the next scan.
        f.press(Qt::Key_Return);
        QCOMPARE(f.page()->linesModel()->rowCount(), 1);
        QCOMPARE(QApplication::focusWidget(), search);

        // A search, Down through the matches, Enter.
        f.type(QStringLiteral("a"));
        // Both names contain an "a". The first match is already marked, so a single Down reaches
        // the second, Panadol.
        QCOMPARE(f.editor()->picker()->matches().size(), 2);
        f.press(Qt::Key_Down);
        f.press(Qt::Key_Return);
        QCOMPARE(f.editor()->chosenDrug()->name, QStringLiteral("Panadol"));
        f.type(QStringLiteral("abc"));
        f.press(Qt::Key_Return);
        QCOMPARE(f.editor()->fieldMessage(EntryField::Quantity),
                 QStringLiteral("Enter a whole number of units"));
        QCOMPARE(f.page()->linesModel()->rowCount(), 1);
        // The refused text stays in the field. Without selecting it first, the next keys would
        // make "abc100".
        f.press(Qt::Key_A, Qt::ControlModifier);
        f.type(QStringLiteral("100"));
        f.press(Qt::Key_Return);
        QCOMPARE(f.page()->linesModel()->rowCount(), 2);

        // A new batch: back to the batch list, its last entry, then number and expiry by Enter.
        f.type(QStringLiteral("amox"));
        f.press(Qt::Key_Return);
        // Choosing the drug put the focus on the quantity; the batch list is one step back in the
        // tab order.
        f.press(Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), f.editor()->batchField());
        f.press(Qt::Key_End);
        QVERIFY(f.editor()->isNewBatch());
        f.press(Qt::Key_Tab);
        f.type(QStringLiteral("60"));
        // For a new batch Enter does not add the line yet: it leads on to the batch number, then
        // to the expiry date, and adds the line from there.
        f.press(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f.editor()->batchNumberField());
        f.type(QStringLiteral("AMX-NEW"));
        f.press(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f.editor()->expiryField());
        f.type(QStringLiteral("30/06/2028"));
        f.press(Qt::Key_Return);
        QCOMPARE(f.page()->linesModel()->rowCount(), 3);
        // 20 + 100 + 60 = 180 units, and at 1,000 each they come to 180,000.
        QCOMPARE(f.page()->totalsText(), QStringLiteral("3 lines · 180 units · UGX 180,000"));

        f.press(Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(MessageBar::lastKind() == MessageBar::Kind::Success);
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Delivery INV-77 received: 3 lines, 180 units"));
        // A received delivery empties the page, so pressing Ctrl+Enter again cannot receive the
        // same lines twice.
        QCOMPARE(f.page()->linesModel()->rowCount(), 0);
        QCOMPARE(f.page()->referenceField()->text(), QString());

        // 40 + 20 = 60. The 60 units of the new batch are not in this figure, since a batch is a
        // row of its own in drugs.
        QCOMPARE(f.env.scalar("SELECT quantity FROM drugs WHERE id = ?", {f.amoxil.id}).toLongLong(), 60);
        QCOMPARE(f.env.scalar("SELECT quantity FROM drugs WHERE id = ?", {f.panadol.id}).toLongLong(), 100);
        // The expiry is stored as seconds since the epoch at local midnight of that day. No buying
        // price was typed, yet the row has 1000.0, so the new batch took over a price already
        // filled in.
        QCOMPARE(f.env
                     .scalar("SELECT quantity || ' ' || expiry_date || ' ' || buying_price FROM drugs WHERE "
                             "batch_number = 'AMX-NEW' AND name = 'Amoxil'")
                     .toString(),
                 QStringLiteral("60 %1 1000.0").arg(QDate(2028, 6, 30).startOfDay().toSecsSinceEpoch()));
        // One IN movement per line, the new batch included, each under the signed-in user's id and
        // with the reference in its reason.
        QCOMPARE(f.env
                     .scalar("SELECT COUNT(*) FROM stock_movements WHERE movement_type = 'IN' AND reason = "
                             "'Delivery INV-77' AND user_id = 3")
                     .toInt(),
                 3);
    }

    // A pack's barcode names its drug and the unit it arrives in: strips typed are received as
    // tablets.
    void aPackScannedIsReceivedInThatPack()
    {
        Fixture f;
        f.env.exec(
            "UPDATE drugs SET unit = 'tablet', pack1_name = 'strip', pack1_size = 10, pack1_price = 4500, "
            "pack1_barcode = '600124', pack2_name = 'box', pack2_size = 100, pack2_price = 40000 WHERE id = "
            "?",
            {f.amoxil.id});
        // The window was already open when the packs were written, so a catalogue of two drugs may
        // still be the old one. The wait also asks for packs on the first drug, which has to be
        // Amoxil.
        QTRY_VERIFY(f.page() && f.catalogueArrived() &&
                    PackLevels::of(f.editor()->picker()->drugs().first().drug).hasPacks());
        f.editor()->picker()->searchField()->setFocus();
        f.type(QStringLiteral("600124"));
        f.press(Qt::Key_Return);
        QCOMPARE(f.editor()->chosenDrug()->name, QStringLiteral("Amoxil"));
        // The unit comes from the barcode scanned: 600124 belongs to the strip, while 600123 is
        // the drug's own.
        QCOMPARE(f.editor()->unitField()->unit().name, QStringLiteral("strip"));
        QCOMPARE(QApplication::focusWidget(), f.editor()->quantityField());
        f.type(QStringLiteral("5"));
        f.press(Qt::Key_Return);
        QCOMPARE(f.page()->linesModel()->rowCount(), 1);
        f.page()->referenceField()->setText(QStringLiteral("INV-9"));
        // Sent to whichever widget has the focus, as the shortcut belongs to the page and not to
        // one field.
        f.press(Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(MessageBar::lastKind() == MessageBar::Kind::Success);
        // 5 strips of 10 are 50 tablets, and 40 + 50 = 90. Taken as single units, the 5 would have
        // given 45.
        QCOMPARE(f.env.scalar("SELECT quantity FROM drugs WHERE id = ?", {f.amoxil.id}).toLongLong(), 90);
    }

    void refusedEntriesShowAtTheirFields()
    {
        Fixture f;
        QTRY_VERIFY(f.page() && f.catalogueArrived());
        // Nothing to receive without lines; a line needs a drug first.
        QVERIFY(!f.page()->receiveButton()->isEnabled());
        QTest::mouseClick(f.editor()->addButton(), Qt::LeftButton); // disabled with no drug: nothing
        f.editor()->chooseDrug(f.amoxil);
        f.editor()->quantityField()->setText(QStringLiteral("0"));
        QTest::mouseClick(f.editor()->addButton(), Qt::LeftButton);
        QCOMPARE(f.editor()->fieldMessage(EntryField::Quantity),
                 QStringLiteral("The quantity must be more than 0"));
        // The last entry of the list stands for a new batch; the keyboard test reaches the same
        // one with End.
        f.editor()->batchField()->setCurrentIndex(f.editor()->batchField()->count() - 1);
        f.editor()->quantityField()->setText(QStringLiteral("5"));
        f.editor()->batchNumberField()->setText(f.amoxil.batchNumber);
        // Correctly written, but February has no 31st, so the message is about the day and not the
        // format.
        f.editor()->expiryField()->setText(QStringLiteral("31/02/2030"));
        // Refused rather than guessed at: the comma could be read as 12.5 or as 1250.
        f.editor()->buyingPriceField()->setText(QStringLiteral("12,50"));
        // One click reports all three wrong fields together, not just the first.
        QTest::mouseClick(f.editor()->addButton(), Qt::LeftButton);
        QCOMPARE(f.editor()->fieldMessage(EntryField::BatchNumber),
                 QStringLiteral("This batch exists already: choose it instead"));
        QCOMPARE(f.editor()->fieldMessage(EntryField::ExpiryDate), QStringLiteral("There is no such day"));
        QCOMPARE(f.editor()->fieldMessage(EntryField::BuyingPrice),
                 QStringLiteral("Enter a price such as 1500 or 12.5"));
        QCOMPARE(f.page()->linesModel()->rowCount(), 0);

        // A line, then an empty reference refused at its field.
        f.editor()->batchField()->setCurrentIndex(0);
        QTest::mouseClick(f.editor()->addButton(), Qt::LeftButton);
        QCOMPARE(f.page()->linesModel()->rowCount(), 1);
        // Spaces alone count as no reference.
        f.page()->referenceField()->setText(QStringLiteral("   "));
        QTest::mouseClick(f.page()->receiveButton(), Qt::LeftButton);
        QCOMPARE(f.page()->referenceMessage(), QStringLiteral("Enter the invoice or delivery note number"));

        // A batch deleted meanwhile refuses the whole delivery; the lines stay for a correction.
        f.page()->referenceField()->setText(QStringLiteral("DN-9"));
        // Deleted directly in the database and waited for, so the page still holds a line for a
        // batch that is gone when Receive is clicked.
        TestEnvironment::wait(f.env.db().deleteDrug(f.amoxil.id));
        // Counted after the deletion, so that a movement the deletion itself might write is not
        // mistaken for one of the delivery's.
        const qint64 movements = f.env.count("stock_movements");
        QTest::mouseClick(f.page()->receiveButton(), Qt::LeftButton);
        QTRY_VERIFY(MessageBar::lastKind() == MessageBar::Kind::Error);
        QCOMPARE(MessageBar::lastText(),
                 QStringLiteral("Error receiving delivery: Line 1: the batch was deleted meanwhile"));
        QCOMPARE(f.page()->linesModel()->rowCount(), 1);
        QCOMPARE(f.env.count("stock_movements"), movements);
    }

    // A VAT-registered pharmacy enters the VAT its supplier's invoice shows; it is stored with the
    // delivery and its supplier, for the VAT report. A pharmacy that is not VAT-registered is not
    // asked for it.
    void theInvoicesVatIsKeptWithTheDelivery()
    {
        Fixture f;
        QTRY_VERIFY(f.page() && f.catalogueArrived());
        // isVisibleTo asks whether the field would show inside its page, whatever the state of the
        // window around it.
        QVERIFY(!f.page()->inputVatField()->isVisibleTo(f.page()));
        SettingsService& settings = f.env.context().settings();
        FiscalSettings fiscal = settings.fiscal();
        fiscal.vatRegistered = true;
        // save() takes all four groups at once, so the three that do not change are handed back as
        // they were read.
        settings.save(settings.company(), settings.system(), settings.receipt(), fiscal);
        // The open page follows the saved setting; it is not opened again.
        QTRY_VERIFY(f.page()->inputVatField()->isVisibleTo(f.page()));

        f.page()->referenceField()->setText(QStringLiteral("INV-88"));
        QComboBox* supplier = f.page()->supplierField();
        // findText gives -1 until the suppliers have arrived. Asking for more than 0 also means
        // another entry stands before the supplier.
        QTRY_VERIFY(supplier->findText(QStringLiteral("Acme Supplies")) > 0);
        supplier->setCurrentIndex(supplier->findText(QStringLiteral("Acme Supplies")));
        f.editor()->chooseDrug(f.amoxil);
        f.editor()->quantityField()->setText(QStringLiteral("10"));
        QTest::mouseClick(f.editor()->addButton(), Qt::LeftButton);
        f.page()->inputVatField()->setText(QStringLiteral("-5"));
        QTest::mouseClick(f.page()->receiveButton(), Qt::LeftButton);
        QCOMPARE(f.page()->inputVatMessage(),
                 QStringLiteral("Enter the VAT the invoice shows, or leave it empty"));
        // The negative VAT stopped the delivery before any stock was moved, although its line was
        // valid.
        QCOMPARE(f.env.count("stock_movements"), 0);

        f.page()->inputVatField()->setText(QStringLiteral("2,700.50"));
        QTest::mouseClick(f.page()->receiveButton(), Qt::LeftButton);
        QTRY_VERIFY(MessageBar::lastKind() == MessageBar::Kind::Success);
        // The comma is taken as a thousands separator: "2,700.50" is stored as the number 2700.5,
        // next to the reference and the supplier's name.
        QCOMPARE(
            f.env.scalar("SELECT reference || ' ' || supplier || ' ' || amount FROM input_vat").toString(),
            QStringLiteral("INV-88 Acme Supplies 2700.5"));
        QCOMPARE(f.page()->inputVatField()->text(), QString());
    }

    void onlyInventoryRolesMayReceive()
    {
        Fixture f(QStringLiteral("cashier"));
        // The route still opens the deliveries screen for a cashier; the refusal is a state of
        // that screen, so the cast succeeds and no catalogue is waited for.
        auto* screen = qobject_cast<DeliveriesScreen*>(f.window->navigator()->currentScreen());
        QVERIFY(screen->isAccessDenied());
    }
};

QTEST_MAIN(DeliveriesScreenTest)
#include "deliveries_screen_test.moc"
