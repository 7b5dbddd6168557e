// The counter as a cashier works it from the keyboard and the scanner: typed quantities, batches
// first expiry first out, GS1 packs, the cart emptied only on purpose, the focus always back where
// the next customer starts, and a layout that keeps the total and "Complete Sale" in sight.
#include "config/app_theme.h"
#include "config/focus_ring.h"
#include "database/operations_sales.h"
#include "services/gs1_code.h"
#include "services/settings_service.h"
#include "services/startup.h"
#include "support/document_readers.h"
#include "support/test_environment.h"
#include "util/clock.h"
#include "views/navigator.h"
#include "views/routes.h"
#include "views/sales/cart_line_tile.h"
#include "views/sales/cart_view.h"
#include "views/sales/checkout_panel.h"
#include "views/sales/drug_search_model.h"
#include "views/sales/drug_search_panel.h"
#include "views/sales/expired_pack_dialog.h"
#include "views/sales/sales_page.h"
#include "views/sales/sales_screen.h"
#include "views/sales/tile_delegate.h"
#include "widgets/confirm_dialog.h"
#include "widgets/message_bar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

namespace {

// The moment at which init() stops the clock, so every date in the tests is read against it: 1
// July 2026 is 16 days ahead, 1 May 2026 is already past. Receipt numbers are checked against it
// too. Moving it changes which batches count as expired or as expiring soon.
const QDateTime now(QDate(2026, 6, 15), QTime(10, 0));

// Stores one batch as a row of its own in drugs and returns its id. Two calls with the same name
// and barcode give two batches of one drug, which the first-expiry tests rely on. Left out, the
// barcode is stored as NULL and the price is 500. The id is read back as the highest one, so it
// holds as long as nothing else inserts a drug in between.
qint64 addBatch(TestEnvironment& env, const QString& name, const QString& batch, qint64 stock, QDate expiry,
                const QVariant& barcode = QVariant(), double price = 500)
{
    // The expiry is stored as the seconds since the epoch at local midnight of the day. The buying
    // price is half the selling price, just to fill the column.
    env.exec(
        "INSERT INTO drugs (name, category_id, batch_number, buying_price, selling_price, quantity, "
        "expiry_date, supplier, unit, barcode) VALUES (?, 1, ?, ?, ?, ?, ?, 'Acme', 'tablet', ?)",
        {name, batch, price / 2, price, stock, QDateTime(expiry, QTime(0, 0)).toSecsSinceEpoch(), barcode});
    return env.scalar("SELECT MAX(id) FROM drugs").toLongLong();
}

// Turns the cart into text, one "batch xquantity" per line in cart order, such as "EARLY x2". A
// single comparison then checks which batches were taken, how many of each, and their order.
QStringList lines(const Cart& cart)
{
    QStringList out;
    for (const CartItem& item : cart.items())
        out << QStringLiteral("%1 x%2").arg(item.batchNumber).arg(item.quantity);
    return out;
}

} // namespace

// Each test stores its batches with addBatch(), opens the real sales page in a Navigator with
// open(), sends it keys or scans, and reads the outcome from the cart, the last message, the
// database or the fake printer. Batches go in before open(), which waits until the search model
// has drugs. QTRY_ checks stand where the page finishes its work later, through the event loop;
// plain checks stand where the effect must be there at once.
class CounterKeyboardTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppTheme::lightTheme(); } // the look, and the focus ring, of the application

    // Runs before every test and every data row. The clock is fixed before the environment is
    // built and seeded, so that work is done at the test's own time. The last message is static
    // and would otherwise carry over from the test before, where several tests expect it to be
    // empty.
    void init()
    {
        Clock::setFixed(now);
        MessageBar::clearLast();
        m_env = std::make_unique<TestEnvironment>();
        m_env->seed();
        m_env->signInAs(QStringLiteral("cashier"));
    }
    void cleanup()
    {
        // The window goes before the environment, so that the screens are torn down while the
        // database and services they work with still exist. The clock is then released for
        // whatever runs next.
        m_nav.reset();
        m_env.reset();
        Clock::setFixed(std::nullopt);
    }

    void quantitiesAreTypedSteppedAndDeletedFromTheKeyboard()
    {
        addBatch(*m_env, "Paracetamol", "P1", 40, QDate(2028, 1, 1), "111");
        addBatch(*m_env, "Ibuprofen", "I1", 30, QDate(2028, 1, 1), "222");
        SalesPage* page = open();
        scan(page, "111");
        scan(page, "222");
        QCOMPARE(lines(page->cart()), (QStringList{"P1 x1", "I1 x1"}));

        // Up from the search field reaches the last line; digits and Enter set its quantity.
        QTest::keyClick(searchField(page), Qt::Key_Up);
        QCOMPARE(focusedLine(page), 1);
        typeKeys("20");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(lines(page->cart()), (QStringList{"P1 x1", "I1 x20"}));
        QCOMPARE(focusedLine(page), 1);
        // One Paracetamol and twenty Ibuprofen, both at the default 500: 21 units, 10,500.
        QCOMPARE(page->totals().subtotal, 500.0 * 21);

        // Two steps up and one down from 20 end at 21.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Plus);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Plus);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Minus);
        QCOMPARE(lines(page->cart()), (QStringList{"P1 x1", "I1 x21"}));

        // Escape while typing leaves the quantity as it was.
        typeKeys("9");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(lines(page->cart()), (QStringList{"P1 x1", "I1 x21"}));
        QCOMPARE(focusedLine(page), 1);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(focusedLine(page), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QCOMPARE(lines(page->cart()), QStringList{"I1 x21"});
        QCOMPARE(focusedLine(page), 0);
        // Typing 0 removes the line; with the cart empty the cursor is back in the search field.
        typeKeys("0");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(page->cart().isEmpty());
        QTRY_COMPARE(QApplication::focusWidget(), searchField(page));
    }

    // The batches of one drug leave first expiry first out: a scan takes the earliest batch that
    // has not expired, and a unit beyond its stock continues on the next batch, a line of its own.
    void scansTakeTheFirstExpiringBatchAndSpillOver()
    {
        // The batches are stored out of expiry order, so taking them in the order of their rows
        // would fail. EMPTY expires sooner than EARLY but has no stock, and GONE expired before
        // the fixed date, so neither may be sold.
        addBatch(*m_env, "Amoxyl", "LATE", 10, QDate(2027, 3, 1), "600100");
        addBatch(*m_env, "Amoxyl", "GONE", 50, QDate(2026, 5, 1), "600100"); // expired
        addBatch(*m_env, "Amoxyl", "EARLY", 2, QDate(2026, 12, 1), "600100");
        addBatch(*m_env, "Amoxyl", "EMPTY", 0, QDate(2026, 7, 1), "600100");
        SalesPage* page = open();
        for (int i = 0; i < 3; ++i)
            scan(page, "600100");
        // EARLY holds two units, which the first two scans use up; the third opens a line for
        // LATE.
        QCOMPARE(lines(page->cart()), (QStringList{"EARLY x2", "LATE x1"}));

        // Typed beyond the line's batch: the rest continues on the next batch, expired ones never.
        QTest::keyClick(searchField(page), Qt::Key_Up);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(focusedLine(page), 0);
        // The line stands for EARLY, which keeps its 2. The other 5 of the 7 are added to the 1
        // already on LATE, giving 6, not 5. GONE has 50 units but is passed over.
        typeKeys("7");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(lines(page->cart()), (QStringList{"EARLY x2", "LATE x6"}));
        QCOMPARE(MessageBar::lastText(),
                 QStringLiteral("Amoxyl: 2 from batch EARLY, the rest from the next batch"));
        // The focus is still on the EARLY line. Of 15 units, 2 stay there and 13 remain; LATE has
        // 6 of its 10 in the cart and takes 4 more, so 9 are short. What the stock allows goes
        // into the cart, and the message names the shortfall.
        typeKeys("15");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(lines(page->cart()), (QStringList{"EARLY x2", "LATE x10"}));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Not enough stock available: 9 short"));

        // The search lists the batches the same way, the expired one last and marked.
        searchField(page)->setText(QStringLiteral("amoxyl"));
        QStringList listed;
        for (int row = 0; row < page->searchPanel()->model()->rowCount(); ++row)
            listed << page->searchPanel()->model()->drugAt(row).batchNumber;
        // Searching is wider than selling: EMPTY is listed although it has no stock, and comes
        // first by its date of 1 July. GONE has the earliest date of the four but goes last
        // because it has expired.
        QCOMPARE(listed, (QStringList{"EMPTY", "EARLY", "LATE", "GONE"}));
    }

    void aBatchExpiringWithin30DaysShowsAnOrangeNotice()
    {
        // From 15 June to 1 July is 16 days, inside the 30 that bring the notice. The pack is
        // still sold; the message is a warning, not an error.
        addBatch(*m_env, "Cough Syrup", "CS-1", 5, QDate(2026, 7, 1), "777");
        SalesPage* page = open();
        scan(page, "777");
        QCOMPARE(MessageBar::lastText(),
                 QStringLiteral("Batch CS-1 of Cough Syrup expires on 01/07/2026 (in 16 days)"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Warning);
        QCOMPARE(MessageBar::color(MessageBar::lastKind()), QRgb(0xFFFF9800));
    }

    // One row per scanned code, with the cart and the message it must lead to. gs1Packs() runs
    // once for each row, against the same three batches and with init() and cleanup() around it.
    // Codes come both as a scanner sends them, starting with "]d2", and as they are printed, with
    // the identifiers in brackets.
    void gs1Packs_data()
    {
        QTest::addColumn<QString>("scan");
        QTest::addColumn<QStringList>("cart");
        QTest::addColumn<QString>("message"); // empty: none
        const QString gs = QString(Gs1::groupSeparator);
        // Without brackets the fields are told apart by length: 01 takes 14 digits and 17 takes
        // six, here 261201 for 1 December 2026. The batch after 10 has no fixed length and runs to
        // the end of the code.
        QTest::newRow("batch in stock") << "]d20109506000134352"
                                           "17261201"
                                           "10EARLY"
                                        << QStringList{"EARLY x1"} << "";
        // EARLY would go first by expiry, but the pack in hand is from LATE, and the batch named
        // in the code wins. Its date, 270301, is the stored 1 March 2027, so no message is shown.
        QTest::newRow("bracketed, GS1 batch chosen over FEFO")
            << "(01)09506000134352(17)270301(10)LATE(21)SN1" << QStringList{"LATE x1"} << "";
        // The separator ends the batch field. Without it the batch would read as "NOPE21SN2",
        // because a field of variable length runs until a separator or the end of the code.
        QTest::newRow("batch not in stock: first expiry instead")
            << "]d20109506000134352"
               "10NOPE" +
                   gs + "21SN2"
            << QStringList{"EARLY x1"}
            << "Batch NOPE is not in stock: added batch EARLY (expires 01/12/2026) instead";
        // EMPTY is on record but has no units left. It is treated like an unknown batch: the sale
        // goes on with the first batch to expire, and the cashier is told which one.
        QTest::newRow("batch sold out: first expiry instead")
            << "(01)09506000134352(10)EMPTY" << QStringList{"EARLY x1"}
            << "Batch EMPTY is not in stock: added batch EARLY (expires 01/12/2026) instead";
        // The pack's date, 31 December 2027, is later than the stored 1 March 2027. The pack is
        // added and the difference only reported; a pack with an earlier date than the record is
        // asked about first, as expiredAndEarlierPacksAreStoppedAtTheCounter() shows.
        QTest::newRow("expiry differs from the stored one")
            << "(01)09506000134352(17)271231(10)LATE" << QStringList{"LATE x1"}
            << "The pack says batch LATE expires on 31/12/2027; the stock record says 01/03/2027";
        QTest::newRow("no batch in the code: first expiry")
            << "(01)09506000134352" << QStringList{"EARLY x1"} << "";
        // A 14-digit GTIN that starts with 0 is a 13-digit EAN with the zero put in front. The
        // message gives both forms, the shorter one being what stands on such a pack.
        QTest::newRow("unknown GTIN") << "(01)04006381333931(10)X" << QStringList{}
                                      << "No drug has the barcode 4006381333931 (GTIN 04006381333931)";
        // The good GTIN with its last digit changed from 2 to 3. Weighted 3 and 1 in turn, the
        // first 13 digits add up to 78, and 2 brings that to the next ten, so 3 is refused before
        // any drug is looked up.
        QTest::newRow("unreadable")
            << "]d2"
               "0109506000134353"
            << QStringList{}
            << "Cannot read the scanned code: GTIN (01) 09506000134353 has a wrong check digit";
    }
    void gs1Packs()
    {
        QFETCH(QString, scan);
        QFETCH(QStringList, cart);
        QFETCH(QString, message);
        // The catalogue keeps the pack's 13-digit EAN; the code carries the 14-digit GTIN.
        addBatch(*m_env, "Coartem", "LATE", 10, QDate(2027, 3, 1), "9506000134352");
        // EARLY is stored after LATE but expires first, so it is the batch a code without a usable
        // batch falls back to. EMPTY has an even earlier date and would be taken if stock were not
        // looked at.
        addBatch(*m_env, "Coartem", "EARLY", 3, QDate(2026, 12, 1), "9506000134352");
        addBatch(*m_env, "Coartem", "EMPTY", 0, QDate(2026, 9, 1), "9506000134352");
        SalesPage* page = open();
        // The fetched column is a local variable called scan and hides the helper of that name, so
        // the helper is reached through this.
        this->scan(page, scan);
        QCOMPARE(lines(page->cart()), cart);
        // init() cleared the last message, so an empty text means that this scan showed none. The
        // batches all expire more than 30 days after the fixed date, which keeps the notice about
        // an early expiry out of these rows.
        QCOMPARE(MessageBar::lastText(), message);
        // A refused code stays in the field to be looked at; an added pack clears it.
        QCOMPARE(searchField(page)->text().isEmpty(), !cart.isEmpty());
    }

    // A pack past its own expiry goes into the cart only with an administrator's approval and a
    // reason, both recorded; one expiring before its batch's record is asked about first.
    void expiredAndEarlierPacksAreStoppedAtTheCounter()
    {
        // The stock record gives this batch until 1 March 2027. Both stops below therefore come
        // from the date in the scanned code, not from the record.
        addBatch(*m_env, "Coartem", "LATE", 10, QDate(2027, 3, 1), "9506000134352");
        SalesPage* page = open();
        // 191125 is 25 November 2019. The scan returns with the approval dialog open and the cart
        // still empty: nothing is added until the approval has gone through.
        scan(page, "(01)09506000134352(17)191125(10)LATE");
        QCOMPARE(MessageBar::lastText(), QStringLiteral("This pack expired on 25/11/2019"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);
        QVERIFY(page->cart().isEmpty());
        auto* approval = page->window()->findChild<ExpiredPackDialog*>();
        QVERIFY(approval);
        QVERIFY(approval->needsApproval()); // a cashier
        approval->reasonField()->setText(QStringLiteral("Pack relabelled by the supplier"));
        approval->approverNameField()->setText(QStringLiteral("admin"));
        approval->approverPasswordField()->setText(TestEnvironment::initialPasswords().admin);
        approval->confirmButton()->click();
        // The dialog is looked for until it is gone, as closing it takes a turn of the event loop.
        // The cart is compared after that.
        QTRY_VERIFY(!page->window()->findChild<ExpiredPackDialog*>());
        QCOMPARE(lines(page->cart()), QStringList{"LATE x1"});
        QCOMPARE(m_env->scalar("SELECT action || '|' || details FROM activity_logs ORDER BY id DESC LIMIT 1")
                     .toString(),
                 QStringLiteral("Expired Pack Approved|Coartem, batch LATE: pack expired on 25/11/2019, sold "
                                "with approval: Pack relabelled by the supplier"));
        // The log entry belongs to the administrator who approved, although the cashier is the one
        // signed in.
        QCOMPARE(m_env
                     ->scalar("SELECT u.username FROM activity_logs a JOIN users u ON u.id = a.user_id "
                              "ORDER BY a.id DESC LIMIT 1")
                     .toString(),
                 QStringLiteral("admin"));

        // 1 January 2027 is still ahead of the fixed date but two months before the record's 1
        // March. That calls for a question instead of an approval, and the line stays at one unit
        // until it is confirmed.
        scan(page, "(01)09506000134352(17)270101(10)LATE");
        auto* question = page->window()->findChild<ConfirmDialog*>();
        QVERIFY(question);
        QCOMPARE(lines(page->cart()), QStringList{"LATE x1"});
        question->confirmButton()->click();
        QTRY_COMPARE(lines(page->cart()), QStringList{"LATE x2"});
    }

    void theGroupSeparatorOfAScannerReachesTheCode()
    {
        addBatch(*m_env, "Coartem", "B7", 3, QDate(2027, 1, 1), "9506000134352");
        SalesPage* page = open();
        // The code is typed key by key here. scan() sets the text directly and would bypass the
        // key handling that this test is about.
        QTest::keyClicks(searchField(page), "]d20109506000134352"
                                            "10B7");
        // Ctrl+] is the keyboard's form of the ASCII group separator, which ends the batch field.
        // The field keeps it as a visible symbol. Were the key dropped, the batch would read
        // "B721SERIAL9" and B7 would not be found by name.
        QTest::keyClick(searchField(page), Qt::Key_BracketRight, Qt::ControlModifier); // GS
        QTest::keyClicks(searchField(page), "21SERIAL9");
        QVERIFY(searchField(page)->text().contains(Gs1::separatorSymbol));
        QTest::keyClick(searchField(page), Qt::Key_Return);
        QCOMPARE(lines(page->cart()), QStringList{"B7 x1"});
    }

    void theCartIsEmptiedOnlyOnPurpose()
    {
        addBatch(*m_env, "Paracetamol", "P1", 40, QDate(2028, 1, 1), "111");
        SalesPage* page = open();
        scan(page, "111");
        // Tab then Space from the search field lands on the line, which ignores Space.
        QTest::keyClick(searchField(page), Qt::Key_Tab);
        QCOMPARE(focusedLine(page), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(page->cart().size(), 1);

        // With a line in the cart, the button only asks. The question's confirming button carries
        // the name of the action, and cancelling leaves the line where it was.
        page->cartView()->clearButton()->click();
        auto* question = page->window()->findChild<ConfirmDialog*>();
        QVERIFY(question);
        QCOMPARE(question->confirmButton()->text(), QStringLiteral("Clear Cart"));
        question->cancelButton()->click();
        QTRY_VERIFY(!page->window()->findChild<ConfirmDialog*>());
        QCOMPARE(page->cart().size(), 1);

        // An empty cart is cleared without asking; the cursor goes back to the search field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        // The button is found by its object name, so renaming it in the page breaks this test. No
        // question may be open right after the click, since click() runs what is connected to it
        // directly before it returns.
        page->findChild<QPushButton*>("newSaleButton")->click();
        QVERIFY(!page->window()->findChild<ConfirmDialog*>());
        QTRY_COMPARE(QApplication::focusWidget(), searchField(page));
    }

    void theFocusReturnsToTheSearchAfterASale()
    {
        addBatch(*m_env, "Paracetamol", "P1", 40, QDate(2028, 1, 1), "111");
        SalesPage* page = open();
        scan(page, "111");
        // The focus is put in a checkout field first, so that F9 is shown to work away from the
        // search field and the return of the focus is a real move.
        page->checkoutPanel()->customerNameField()->setFocus();
        QTest::keyClick(page->checkoutPanel()->customerNameField(), Qt::Key_F9);
        QTRY_VERIFY(page->cart().isEmpty());
        QCOMPARE(m_env->count("sales"), 1);
        QTRY_COMPARE(QApplication::focusWidget(), searchField(page));
    }

    // The sidebar's entries take the click's focus; coming back to "Sales" a second time, the
    // scanner's next code must still reach the search field, not the sidebar.
    void theSearchTakesTheScannerOnEveryVisit()
    {
        addBatch(*m_env, "Paracetamol", "P1", 40, QDate(2028, 1, 1), "111");
        // The window is built here and not by open(), because the test has to start on the
        // dashboard and reach "Sales" through the sidebar.
        m_nav = std::make_unique<Navigator>(Routes::createScreen);
        m_nav->resize(1280, 800);
        m_nav->replace(Routes::dashboard);
        m_nav->show();
        QApplication::setActiveWindow(m_nav.get());
        // QApplication::focusWidget() gives nothing while no window of the application is active,
        // and the focus checks below would then fail for the wrong reason.
        QVERIFY(QTest::qWaitForWindowActive(m_nav.get()));
        // Looks through the entries of the current screen for one with this route, leaving out any
        // that is hidden, because a mouse click needs an entry that can be seen. It gives null
        // when there is none, which lets choose() keep trying.
        auto visibleEntry = [this](const QString& route) -> QAbstractButton* {
            for (auto* entry : m_nav->currentScreen()->findChildren<QAbstractButton*>("sidebarEntry")) {
                if (entry->property("route").toString() == route && entry->isVisible())
                    return entry;
            }
            return nullptr;
        };
        // Waits for the entry before clicking it. The QTRY macro leaves the function it stands in
        // with a plain return when it fails, so this lambda has to return nothing.
        auto choose = [&](const QString& route) {
            QTRY_VERIFY(visibleEntry(route));
            QTest::mouseClick(visibleEntry(route), Qt::LeftButton);
        };
        // Only the first visit goes back to the dashboard; the second ends on "Sales", where the
        // code is then typed. The screen is fetched again on each visit, as the pointer from the
        // one before may no longer be the current screen.
        for (int visit = 1; visit <= 2; ++visit) {
            choose(Routes::sales);
            QTRY_COMPARE(m_nav->currentRoute(), Routes::sales);
            auto* screen = qobject_cast<SalesScreen*>(m_nav->currentScreen());
            QTRY_VERIFY(screen->searchModel()->hasDrugs());
            QTRY_COMPARE(QApplication::focusWidget(), screen->searchField());
            if (visit == 1) {
                choose(Routes::dashboard);
                QTRY_COMPARE(m_nav->currentRoute(), Routes::dashboard);
            }
        }
        // The keys go to whatever has the focus, not to the search field by name. If the sidebar
        // entry had kept the focus, they would land there and the cart would stay empty.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("111"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(m_nav->currentRoute(), Routes::sales);
        QCOMPARE(qobject_cast<SalesScreen*>(m_nav->currentScreen())->cart().size(), 1);
    }

    // A code the catalogue does not know is named, and stays selected: the next scan replaces it
    // instead of being appended to it.
    void anUnknownCodeMakesWayForTheNextScan()
    {
        addBatch(*m_env, "Paracetamol", "P1", 40, QDate(2028, 1, 1), "6232546680150");
        SalesPage* page = open();
        // open() has waited for the search field to take the focus, so typing starts there without
        // a click.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("6001234500094"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Barcode 6001234500094 is not in the catalogue"));
        QCOMPARE(QApplication::focusWidget(), searchField(page));
        // The selection is what makes the next scan replace the text. Without it the field would
        // hold both codes in a row, 26 digits that match nothing.
        QCOMPARE(searchField(page)->selectedText(), QStringLiteral("6001234500094"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("6232546680150"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(lines(page->cart()), QStringList{"P1 x1"});
        QVERIFY(searchField(page)->text().isEmpty());
        // A name typed by hand that matches nothing is no barcode.
        MessageBar::clearLast();
        // Letters are a search, not a scan: Enter on a name without a match stays silent, where an
        // unknown number is reported.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("aspirin"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(MessageBar::lastText().isEmpty());
    }

    // Tab walks the counter in reading order, with no stop that shows nothing.
    void tabOrderFollowsTheCounter()
    {
        addBatch(*m_env, "Paracetamol", "P1", 40, QDate(2028, 1, 1), "111");
        addBatch(*m_env, "Ibuprofen", "I1", 30, QDate(2028, 1, 1), "222");
        SalesPage* page = open();
        scan(page, "111");
        scan(page, "222");
        // Collects the accessible name of each stop until the focus is back at the search field.
        // There are eleven stops and the twelfth Tab closes the circle, which is why the loop ends
        // at 12 and the comparison takes the first 11 names.
        QStringList visited;
        QWidget* start = searchField(page);
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus && focus->isVisible());
            // The names serve as the record of the walk, and a stop without one would also say
            // nothing to a screen reader. The class name is printed to help find the control.
            QVERIFY2(!focus->accessibleName().isEmpty(), focus->metaObject()->className());
            // The focus shows: a field marks it itself, every other control gets the ring.
            if (!FocusRing::marksOwnFocus(focus)) {
                // The ring may follow the focus a moment later, so its target is waited for before
                // its place is checked.
                QTRY_COMPARE(FocusRing::instance()->target(), focus);
                QWidget* ring = FocusRing::instance()->ringWidget();
                QVERIFY(ring && ring->isVisible());
                // The ring and the control can have different parents. The control's rectangle is
                // brought into the coordinates of the ring's parent, and the ring must enclose it
                // entirely.
                const QRect control(focus->mapTo(ring->parentWidget(), QPoint(0, 0)), focus->size());
                QVERIFY2(ring->geometry().contains(control), qPrintable(focus->accessibleName()));
            }
            visited << focus->accessibleName();
            if (focus == start)
                break;
        }
        // The payment segments are one stop, as a radio group: the arrows move between them.
        QCOMPARE(visited.mid(0, 11),
                 (QStringList{"Paracetamol", "Ibuprofen", "Clear Cart", "Customer Name (Optional)",
                              "Customer Phone (Optional)", "Cash", "Discount (UGX)", "Amount Tendered (UGX)",
                              "Complete Sale", "Print", "New Sale"}));
        // Moving with the arrow also selects. The button is called "Mobile" for the reader, while
        // the entry that is stored is "Mobile Money".
        page->checkoutPanel()->paymentButton(QStringLiteral("Cash"))->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("Mobile"));
        QCOMPARE(page->checkoutPanel()->entries().paymentMethod, QStringLiteral("Mobile Money"));
    }

    void tenderedCashGivesTheChangeOnTheReceipt()
    {
        // Two units at 9,750 make 19,500, so 19,000 falls 500 short and 20,000 gives 500 back.
        addBatch(*m_env, "Amoxil", "A1", 40, QDate(2028, 1, 1), "111", 9750);
        SalesPage* page = open();
        scan(page, "111");
        scan(page, "111");
        CheckoutPanel* checkout = page->checkoutPanel();
        QVERIFY(checkout->tenderedField()->isVisible());
        checkout->tenderedField()->setText(QStringLiteral("19000"));
        QVERIFY(!checkout->changeAmount()->isVisible());
        // A tendered amount below the total stops the sale before anything is stored: the message
        // names both amounts and the sales table stays empty.
        QTest::keyClick(searchField(page), Qt::Key_F9);
        QCOMPARE(MessageBar::lastText(),
                 QStringLiteral("Amount tendered (UGX 19,000) is less than the total (UGX 19,500)"));
        QCOMPARE(m_env->count("sales"), 0);

        checkout->tenderedField()->setText(QStringLiteral("20000"));
        QVERIFY(checkout->changeAmount()->isVisible());
        QCOMPARE(checkout->changeAmount()->text(), QStringLiteral("UGX 500"));
        QTest::keyClick(searchField(page), Qt::Key_F9);
        QTRY_COMPARE(m_env->printer().jobs.size(), 1);
        // The receipt is read back from the PDF handed to the fake printer, and the three amounts
        // must appear in this order.
        const QString receipt = Readers::pdfText(m_env->printer().jobs[0].pdf);
        QVERIFY2(Readers::inOrder(receipt, {"Total: UGX 19,500", "Tendered: UGX 20,000", "Change: UGX 500"}),
                 qPrintable(receipt));
        QTRY_VERIFY(page->cart().isEmpty());
        // The field is emptied with the cart, so that one customer's cash is not counted for the
        // next.
        QVERIFY(checkout->tenderedField()->text().isEmpty());

        // Not a cash sale: no tendered amount, none printed.
        Clock::setFixed(now.addSecs(60));
        // The clock has been moved on by a minute, because the receipt number is taken from the
        // time of the sale and this second sale needs a number of its own.
        scan(page, "111");
        QTest::keyClick(searchField(page), Qt::Key_F7);
        QVERIFY(!checkout->tenderedField()->isVisible());
        QTest::keyClick(searchField(page), Qt::Key_F9);
        QTRY_COMPARE(m_env->printer().jobs.size(), 2);
        QVERIFY(!Readers::pdfText(m_env->printer().jobs[1].pdf).contains(QLatin1String("Tendered")));
        QCOMPARE(m_env->scalar("SELECT payment_method FROM sales ORDER BY id DESC LIMIT 1").toString(),
                 QStringLiteral("Mobile Money"));
    }

    // A sale that failed is the same attempt when the same cart is completed again: it keeps its
    // receipt number (a sale whose answer was lost with the server is then found, not stored
    // twice). Another cart is another sale.
    void aFailedSaleIsCompletedAgainUnderItsReceiptNumber()
    {
        addBatch(*m_env, "Amoxil", "A1", 40, QDate(2028, 1, 1), "111");
        SalesPage* page = open();
        scan(page, "111");
        // Holding writes makes the database refuse the sale, and the message shows that the
        // attempt failed. The cart is left as it was, ready for the second attempt.
        m_env->db().setWritesHeld(true);
        QTest::keyClick(searchField(page), Qt::Key_F9);
        QTRY_VERIFY(
            MessageBar::lastText().startsWith(QLatin1String("Error processing sale: The screen is locked")));
        m_env->db().setWritesHeld(false);
        Clock::setFixed(now.addSecs(60));
        // The clock is a minute further on, so a number made afresh would differ from the first.
        // The stored one must still be that of the first attempt, at now.
        QTest::keyClick(searchField(page), Qt::Key_F9);
        QTRY_VERIFY(page->cart().isEmpty());
        QCOMPARE(m_env->scalar("SELECT receipt_number FROM sales").toString(), Ops::receiptNumberAt(now));

        // Two units, where the failed sale had one: a different cart, and so a new number. The
        // clock has not moved since, which makes it the number for now plus 60 seconds.
        scan(page, "111");
        scan(page, "111");
        QTest::keyClick(searchField(page), Qt::Key_F9);
        QTRY_VERIFY(page->cart().isEmpty());
        QCOMPARE(m_env->scalar("SELECT receipt_number FROM sales ORDER BY id DESC LIMIT 1").toString(),
                 Ops::receiptNumberAt(now.addSecs(60)));
    }

    // F6 takes cash and puts the cursor in "Amount Tendered"; Enter there completes the sale, and
    // the change stays in sight, large, until the next sale starts.
    void cashTenderedFromTheKeyboard()
    {
        // Printing without the preview sends the receipt straight to the named printer, so Enter
        // in the field is enough to finish. The settings are saved before the page opens.
        ReceiptSettings receipt = SettingsService::defaultReceipt();
        receipt.printWithoutPreview = true;
        receipt.printerName = QStringLiteral("Counter Receipts");
        m_env->context().settings().save(SettingsService::defaultCompany(), SettingsService::defaultSystem(),
                                         receipt);
        addBatch(*m_env, "Amoxil", "A1", 40, QDate(2028, 1, 1), "111", 7500);
        SalesPage* page = open(QSize(1024, 768));
        CheckoutPanel* checkout = page->checkoutPanel();
        scan(page, "111");
        // Mobile Money is chosen first so that F6 has something to change back. Cash would
        // otherwise already be the method, and the check after F6 would prove little.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
        QCOMPARE(checkout->entries().paymentMethod, QStringLiteral("Mobile Money"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QCOMPARE(checkout->entries().paymentMethod, QStringLiteral("Cash"));
        QCOMPARE(QApplication::focusWidget(), checkout->tenderedField());
        typeKeys("10000");
        // The field stays whole in sight while the change shows under the total.
        QTRY_VERIFY(checkout->changeAmount()->isVisible());
        // 10,000 less the price of 7,500.
        QCOMPARE(checkout->changeAmount()->text(), QStringLiteral("UGX 2,500"));
        QWidget* field = checkout->tenderedField();
        auto* entries = checkout->findChild<QScrollArea*>(QStringLiteral("checkoutEntriesScroll"));
        // The field lies in a scroll area and may be scrolled out of view when the change takes up
        // room. Its rectangle is mapped to the viewport, which must contain it whole.
        QTRY_VERIFY(entries->viewport()->rect().contains(
            QRect(field->mapTo(entries->viewport(), QPoint(0, 0)), field->size())));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(m_env->printer().jobs.size(), 1);
        QTRY_VERIFY(page->cart().isEmpty());
        QCOMPARE(m_env->count("sales"), 1);
        // The cart is empty by now and the amount still stands, for the cashier who is counting
        // out the money. The first scan of the next sale hides it.
        QTRY_VERIFY(checkout->changeAmount()->isVisible());
        QCOMPARE(checkout->changeAmount()->text(), QStringLiteral("UGX 2,500"));
        QVERIFY(checkout->changeAmount()->font().pixelSize() >= 20);
        QTRY_COMPARE(QApplication::focusWidget(), searchField(page)); // once the sale's dialogs have closed
        // The next customer's first drug: the last change goes.
        scan(page, "111");
        QVERIFY(!checkout->changeAmount()->isVisible());
    }

    // "Scan two drugs, set one to 20 units, take Mobile, complete, print": with the receipt
    // printed without the preview, eight keys (each scan counted as one).
    void aWholeSaleFromTheKeyboard()
    {
        ReceiptSettings receipt = SettingsService::defaultReceipt();
        receipt.paper = ReceiptPaper::Roll80;
        receipt.printWithoutPreview = true;
        receipt.printerName = QStringLiteral("Counter Receipts");
        m_env->context().settings().save(SettingsService::defaultCompany(), SettingsService::defaultSystem(),
                                         receipt);
        addBatch(*m_env, "Paracetamol", "P1", 40, QDate(2028, 1, 1), "111", 100);
        addBatch(*m_env, "Ibuprofen", "I1", 30, QDate(2028, 1, 1), "222", 150);
        SalesPage* page = open();
        int keys = 0;
        // Sends the key to whatever has the focus and counts it. No mouse and no setFocus() may
        // come in between, or the count would not be that of a real sale.
        auto press = [&](Qt::Key key) {
            QTest::keyClick(QApplication::focusWidget(), key);
            ++keys;
        };
        scan(page, "111");
        ++keys;
        scan(page, "222");
        ++keys;
        // Up lands on the last line, Ibuprofen; 2, 0 and Enter make it 20 units. F7 takes Mobile
        // and F9 completes. These six keys and the two scans are the eight.
        press(Qt::Key_Up);
        press(Qt::Key_2);
        press(Qt::Key_0);
        press(Qt::Key_Return);
        press(Qt::Key_F7);
        press(Qt::Key_F9);
        QTRY_COMPARE(m_env->printer().jobs.size(), 1);
        QCOMPARE(keys, 8);
        const FakePrintService::Job& job = m_env->printer().jobs[0];
        QVERIFY(!job.previewed);
        QCOMPARE(job.printer, QStringLiteral("Counter Receipts"));
        // 80 mm in points, at 72 to the inch, is about 226.8; a difference of less than one point
        // is allowed for rounding.
        QVERIFY(qAbs(Readers::pdfPageSize(job.pdf).width() - 80 / 25.4 * 72) < 1);
        // One Paracetamol at 100 and twenty Ibuprofen at 150 make 3,100.
        QCOMPARE(m_env->scalar("SELECT final_amount FROM sales").toDouble(), 100.0 + 20 * 150);
        QCOMPARE(m_env->scalar("SELECT payment_method FROM sales").toString(),
                 QStringLiteral("Mobile Money"));
        QTRY_VERIFY(page->cart().isEmpty());
    }

    // A drug with packs: U and Shift+U step the focused line through its units, the unit button
    // as U does; + stops where the batch's stock ends, in base units across the lines.
    void aLinesUnitChangesFromTheKeyboardAndTheButton()
    {
        const qint64 id = addBatch(*m_env, "Amoxil", "A1", 120, QDate(2028, 1, 1), "111");
        // The base unit is the tablet at 500. A strip is 10 tablets for 4,500 and a box 100 for
        // 40,000, each with a price of its own below the sum of its tablets. The box has its own
        // barcode, so scanning 999 sells a box and 111 a tablet.
        m_env->exec(
            "UPDATE drugs SET pack1_name = 'strip', pack1_size = 10, pack1_price = 4500, "
            "pack2_name = 'box', pack2_size = 100, pack2_price = 40000, pack2_barcode = '999' WHERE id = ?",
            {id});
        addBatch(*m_env, "Paracetamol", "P1", 40, QDate(2028, 1, 1), "222");
        SalesPage* page = open();
        scan(page, "999");
        scan(page, "222");
        // Writes each cart line as its price text, followed by the unit in square brackets if the
        // line has a unit button, and by "(full)" if its plus button is disabled.
        auto shown = [page] {
            QStringList out;
            for (CartLineTile* tile : page->cartView()->tiles())
                out << tile->findChild<QLabel*>("cartLinePrices")->text() +
                           (tile->unitButton() ? QStringLiteral(" [%1]").arg(tile->unitButton()->text())
                                               : QString()) +
                           (tile->plusButton()->isEnabled() ? QString() : QStringLiteral(" (full)"));
            return out;
        };
        // The box takes 100 of the 120 tablets. Another would need 200, so plus is disabled
        // although 20 tablets are left. Paracetamol has no packs and therefore no unit button.
        QCOMPARE(shown(), (QStringList{"1 box (100 tab) x UGX 40,000 = UGX 40,000 [box] (full)",
                                       "Unit Price: UGX 500 | Total: UGX 500"}));
        QTest::keyClick(searchField(page), Qt::Key_Up);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(focusedLine(page), 0);
        // Shift+U goes down from box to strip. One strip is 10 tablets and a second still fits in
        // the 120, so plus is enabled again. The button then goes up to the box, as U does.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::ShiftModifier);
        QCOMPARE(shown().first(), QStringLiteral("1 strip (10 tab) x UGX 4,500 = UGX 4,500 [strip]"));
        QCOMPARE(focusedLine(page), 0);
        QTest::mouseClick(page->cartView()->tiles().first()->unitButton(), Qt::LeftButton);
        QCOMPARE(shown().first(), QStringLiteral("1 box (100 tab) x UGX 40,000 = UGX 40,000 [box] (full)"));
        // U on a drug without packs does nothing.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_U);
        QCOMPARE(shown().last(), QStringLiteral("Unit Price: UGX 500 | Total: UGX 500"));
    }

    // The results grow with the window, and every row shows its batch, expiry, stock and price
    // whole, so that two batches of one drug never look the same.
    void searchResultsShowEveryBatchWhole_data()
    {
        // The window's size, and how many result rows must fit in it without scrolling. The width
        // from 1024 to 1366 adds none; the greater height of 1080 does.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("rowsInSight");
        QTest::newRow("1024x768") << QSize(1024, 768) << 4;
        QTest::newRow("1366x768") << QSize(1366, 768) << 4;
        QTest::newRow("1920x1080") << QSize(1920, 1080) << 7;
    }
    void searchResultsShowEveryBatchWhole()
    {
        QFETCH(QSize, size);
        QFETCH(int, rowsInSight);
        // Twelve batches with the same long name and price, PAR2306-8100 to PAR2306-8111,
        // differing by one in number, stock and expiry day. Cutting the end of a text would make
        // two of them look alike.
        for (int i = 0; i < 12; ++i)
            addBatch(*m_env, QStringLiteral("Amoxicillin 500mg Capsules"),
                     QStringLiteral("PAR2306-81%1").arg(i, 2, 10, QChar('0')), 1200 + i,
                     QDate(2029, 2, 16).addDays(i), QVariant(), 12500);
        SalesPage* page = open(size);
        QTest::keyClicks(searchField(page), QStringLiteral("amox"));
        QListView* results = page->searchPanel()->resultsView();
        QTRY_VERIFY(results->isVisible() && results->model()->rowCount() == 12);
        // Counts 56 pixels for each row, so 4 rows need 224 and 7 need 392. The height actually
        // reached is printed on failure.
        QTRY_VERIFY2(results->viewport()->height() >= rowsInSight * 56,
                     qPrintable(QString::number(results->viewport()->height())));
        auto* delegate = qobject_cast<TileDelegate*>(results->itemDelegate());
        for (int row = 0; row < rowsInSight; ++row) {
            const QModelIndex index = results->model()->index(row, 0);
            // The delegate is asked which texts do not fit into the row as it is laid out; an
            // empty list means that the row is whole.
            QCOMPARE(delegate->cutTexts(results->visualRect(index), index), QStringList());
        }
        // The cart keeps room below the results.
        QVERIFY(page->cartView()->isVisible() && page->cartView()->height() >= 120);
    }

    void layoutKeepsTheTotalAndCompleteSaleInSight_data()
    {
        // For each window size, whether the page puts its parts below one another or side by side.
        // At 640 the page is stacked, from 800 on it is not.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("stacked");
        QTest::newRow("640x600") << QSize(640, 600) << true;
        QTest::newRow("800x600") << QSize(800, 600) << false; // beside the sidebar's icons
        QTest::newRow("1024x600") << QSize(1024, 600) << false;
        QTest::newRow("1024x768") << QSize(1024, 768) << false;
        QTest::newRow("1366x768") << QSize(1366, 768) << false;
        QTest::newRow("1920x1080") << QSize(1920, 1080) << false;
    }
    void layoutKeepsTheTotalAndCompleteSaleInSight()
    {
        QFETCH(QSize, size);
        QFETCH(bool, stacked);
        addBatch(*m_env, "Amoxicillin 500mg capsules", "A1", 40, QDate(2028, 1, 1), "111");
        addBatch(*m_env, "Paracetamol 500mg", "P1", 40, QDate(2028, 1, 1), "222");
        SalesPage* page = open(size);
        // The third scan repeats the first drug and raises its line to two, so the cart has two
        // lines.
        for (const char* code : {"111", "222", "111"})
            scan(page, QString::fromLatin1(code));
        QTRY_COMPARE(page->isStacked(), stacked);
        const QRect window = page->window()->rect();
        // A widget counts as in sight when it is visible and its whole rectangle lies inside the
        // window. isVisible() alone is also true for one that is scrolled away or covered.
        auto inSight = [&](QWidget* widget) {
            const QRect area(widget->mapTo(page->window(), QPoint(0, 0)), widget->size());
            return widget->isVisible() && window.contains(area);
        };
        QTRY_VERIFY(inSight(page->checkoutPanel()->completeButton()));
        QVERIFY(inSight(page->checkoutPanel()->totalAmount()));
        QVERIFY(inSight(page->checkoutPanel()->printButton()));
        // Stacked, the panel may be longer than the window, and just the total and the buttons
        // checked above have to stay in view.
        if (!stacked)
            QVERIFY(inSight(page->checkoutPanel()));
        // Names and batches in the cart stay readable: whole, wrapped if need be, never cut.
        auto cut = [page] {
            // Lists the names and batches that do not fit their labels. A wrapped label is cut
            // when its text needs more height at the present width than it has; one on a single
            // line, when the text is wider than its contents.
            QStringList labels;
            for (auto* label : page->findChildren<QLabel*>()) {
                const QString name = label->objectName();
                if (name != "cartLineName" && name != "cartLineBatch")
                    continue;
                const bool whole = label->wordWrap()
                                       ? label->heightForWidth(label->width()) <= label->height()
                                       : label->fontMetrics().horizontalAdvance(label->text()) <=
                                             label->contentsRect().width();
                if (!whole)
                    labels << label->text();
            }
            return labels;
        };
        QTRY_COMPARE(cut(), QStringList());
        // The two buttons' labels (and icons) fit whole, shortened if need be.
        for (QPushButton* button :
             {page->checkoutPanel()->completeButton(), page->checkoutPanel()->printButton()})
            QTRY_VERIFY2(button->sizeHint().width() <= button->width(), qPrintable(button->text()));
        // The total reads whole, however large ("JGX 5,350" was "UGX 5,350" cut at the edge).
        CheckoutPanel* checkout = page->checkoutPanel();
        // The large amount is put on the panel directly, without a cart that would add up to it.
        // The checks before this have looked at the real totals.
        checkout->showTotals(CartTotals{12345678.5, 0, 12345678.5});
        QLabel* total = checkout->totalAmount();
        QTRY_VERIFY2(total->fontMetrics().horizontalAdvance(total->text()) <= total->contentsRect().width() &&
                         inSight(total),
                     qPrintable(QStringLiteral("%1 px of text in %2 px")
                                    .arg(total->fontMetrics().horizontalAdvance(total->text()))
                                    .arg(total->contentsRect().width())));
        // Nothing scrolls sideways.
        QVERIFY(page->findChild<QScrollArea*>("salesScroll")->widget()->width() <=
                page->findChild<QScrollArea*>("salesScroll")->viewport()->width());
    }

private:
    // Opens the sales screen in a window of the given size and returns its page once the drugs are
    // loaded and the cursor is in the search field. The user must be signed in, which init() sees
    // to. The page belongs to m_nav: the pointer holds until cleanup() or another call.
    SalesPage* open(QSize size = QSize(1280, 800))
    {
        m_nav = std::make_unique<Navigator>(Routes::createScreen);
        m_nav->resize(size);
        m_nav->replace(Routes::sales);
        m_nav->show();
        QApplication::setActiveWindow(m_nav.get());
        auto* screen = qobject_cast<SalesScreen*>(m_nav->currentScreen());
        // A wait that runs out does not fail the test at this point, because its result is
        // dropped; the checks in the test that follow then show what is missing.
        static_cast<void>(QTest::qWaitFor([screen] { return screen->searchModel()->hasDrugs(); }));
        SalesPage* page = screen->page();
        static_cast<void>(
            QTest::qWaitFor([page] { return QApplication::focusWidget() == searchField(page); }));
        return page;
    }
    // Each key goes to whatever has the focus when it arrives, as from a keyboard.
    static void typeKeys(const QString& keys)
    {
        // The focus is looked up again for each key, since the first digit may move it from the
        // line to an editor.
        for (const QChar key : keys)
            QTest::keyClicks(QApplication::focusWidget(), QString(key));
    }
    static QLineEdit* searchField(SalesPage* page) { return page->searchPanel()->searchField(); }
    // A scanner types the whole code into the search field and presses Enter.
    static void scan(SalesPage* page, const QString& code)
    {
        // Setting the text replaces what the field held, so a code refused before does not run
        // into this one. No key events are sent for the code itself; tests about typing use
        // keyClicks() instead.
        searchField(page)->setFocus();
        searchField(page)->setText(code);
        QTest::keyClick(searchField(page), Qt::Key_Return);
    }
    // Gives the index of the cart line that has the focus, counted from 0 at the top, or -1 when
    // none has it, as when the cursor is in the search field.
    static int focusedLine(SalesPage* page)
    {
        const QList<CartLineTile*> tiles = page->cartView()->tiles();
        for (int i = 0; i < tiles.size(); ++i)
            if (tiles[i]->hasFocus())
                return i;
        return -1;
    }

    // Declared before m_nav, because members are destroyed in reverse order: the window goes first
    // here too, as in cleanup().
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<Navigator> m_nav;
};

QTEST_MAIN(CounterKeyboardTest)
#include "counter_keyboard_test.moc"
