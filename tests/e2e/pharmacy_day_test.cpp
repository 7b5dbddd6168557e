/*
 * Plays one pharmacy day as a chain of Qt Test slots that share one environment, one window and
 * one driver. An administrator adds a drug and a user, the new cashier sells, a stock manager
 * checks the quantities, and the administrator reads the reports and then restores a backup after
 * deleting a drug. Qt Test runs the slots in the order they are declared, and later slots count on
 * the rows earlier ones left behind, so they cannot be reordered. The expected figures follow from
 * the prices and quantities entered along the way. After a failure a flag makes the remaining
 * slots skip.
 */
#include "e2e/window_driver.h"
#include "services/startup.h"
#include "support/document_readers.h"
#include "support/test_environment.h"
#include "util/clock.h"
#include "util/formatting.h"
#include "views/my_app.h"
#include "widgets/dialog_overlay.h"
#include "widgets/message_bar.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabBar>
#include <QTest>

// One whole day at the counter, driven through the real window the way its users work it: by the
// names a screen reader announces (which are the visible labels), with mouse clicks and typing.
// Only the native file dialogs and the print preview are scripted (the environment's fakes).

namespace {

using namespace WindowDriving;

// The pharmacy's catalogue before the day begins.
Drug stock(TestEnvironment& env, const QString& name, qint64 categoryId, qint64 quantity, double buying,
           double selling)
{
    // The row goes in through the database layer, not the drug editor, so the day starts from
    // known figures before a window exists.
    DrugsCompanion drug;
    drug.name = name;
    drug.categoryId = categoryId;
    // "Paracetamol 500mg" gets batch "PAR-0001" and "Amoxicillin 250mg" gets "AMO-0001". Two names
    // with the same first three letters would share a batch number.
    drug.batchNumber = name.left(3).toUpper() + QStringLiteral("-0001");
    drug.buyingPrice = buying;
    drug.sellingPrice = selling;
    drug.quantity = quantity;
    drug.reorderLevel = 10;
    // Counted from the clock, so the stock does not expire as the calendar moves on.
    drug.expiryDate = Clock::now().addYears(2);
    drug.supplier = QStringLiteral("National Medical Stores");
    drug.unit = QStringLiteral("box");
    return TestEnvironment::wait(env.db().createDrug(drug));
}

// The sale searches for "ceti" and "parac" and expects exactly one match for each, so a renamed or
// added drug has to keep those fragments unique.
const QString cetirizine = QStringLiteral("Cetirizine 10mg");
const QString paracetamol = QStringLiteral("Paracetamol 500mg");
// The full name, not the login: the sign-in greeting, the user table and the receipt show this,
// while the account signs in and is logged as "grace".
const QString newCashier = QStringLiteral("Grace Namuli");

} // namespace

// Works only where m_step and m_day are in scope, and the second argument must be a string literal
// because QStringLiteral takes nothing else. On failure QVERIFY2 returns from the enclosing
// function, so the macro belongs directly in a slot and not in a lambda that returns a value.
#define DAY_VERIFY(condition, what)                                                                          \
    QVERIFY2(condition,                                                                                      \
             qPrintable(QStringLiteral("%1: %2%3").arg(m_step, QStringLiteral(what), m_day->missing)))

// Qt Test uses one instance for all slots, which is why plain members can carry state from one
// slot to the next. initTestCase() and cleanupTestCase() run once; init() and cleanup() run around
// each part of the day.
class PharmacyDayTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<MyApp> m_app;
    // Built on a reference to the window, so it has to be released before m_app.
    std::unique_ptr<Driver> m_day;
    // The leading number marks the sign-in the step belongs to: 1 administrator, 2 cashier, 3
    // stock manager, 4 administrator again, across the last two slots.
    QString m_step;
    // Nothing sets this back to false: one failure ends the day for good.
    bool m_dayBroken = false;
    // Read from the sales table in the cashier's slot and looked up again in the administrator's
    // reports and workbook.
    QString m_receiptNumber;
    QString m_backupPath;

    void step(const QString& name)
    {
        m_step = name;
        // DAY_VERIFY appends this text to its message, so a leftover from the previous step would
        // mislead whoever reads the next failure.
        m_day->missing.clear();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The order counts: the database is seeded and stocked before the window is built, and the
        // driver comes last because it needs the window.
        m_env = std::make_unique<TestEnvironment>();
        // The admin and stockmanager accounts used later are not created by any slot; they have to
        // be there after this call.
        m_env->seed();
        stock(*m_env, paracetamol, 2, 100, 300, 500);
        // Never sold during the day, so its quantity must still be 40 when the stock manager
        // looks. It also keeps the drug count and the stock value from depending on sold drugs
        // alone.
        stock(*m_env, QStringLiteral("Amoxicillin 250mg"), 1, 40, 1200, 2000);
        m_app = std::make_unique<MyApp>();
        m_app->resize(1280, 800);
        m_app->show();
        // Plain QVERIFY, because DAY_VERIFY reads m_day, which is still null here.
        QVERIFY(QTest::qWaitForWindowExposed(m_app.get()));
        m_day = std::make_unique<Driver>(*m_app);
    }

    // The steps build on each other: once one fails, the rest of the day is not played.
    void init()
    {
        // QSKIP inside init() keeps the slot itself from running, so the log shows one failure
        // followed by skips instead of a string of follow-on failures.
        if (m_dayBroken)
            QSKIP("an earlier part of the day failed");
    }

    void cleanup()
    {
        // A failed check leaves its slot at once, so m_step still names the step that was under
        // way.
        if (QTest::currentTestFailed()) {
            m_dayBroken = true;
            qWarning("The day broke at step \"%s\"", qPrintable(m_step));
        }
    }

    void cleanupTestCase()
    {
        // Released in the reverse order of creation: the driver refers to the window, and the
        // window works on the environment's database.
        m_day.reset();
        m_app.reset();
        m_env.reset();
    }

    // Leaves two things the rest of the day depends on: 60 strips of Cetirizine and a cashier
    // account for "grace".
    void administratorOpensTheDay()
    {
        step(QStringLiteral("1. administrator signs in"));
        DAY_VERIFY(m_day->signIn(QStringLiteral("admin"), TestEnvironment::initialPasswords().admin,
                                 QStringLiteral("System Administrator")),
                   "the dashboard greets the administrator");
        DAY_VERIFY(m_day->find(QStringLiteral("Today's Sales")), "the dashboard shows today's sales");
        // The whole list is compared, so an extra, absent or moved entry fails. The administrator
        // gets ten entries, against three for the cashier and six for the stock manager.
        QCOMPARE(m_day->sidebarEntries(),
                 (QStringList{"Dashboard", "Inventory", "Deliveries", "Stock Take", "Buying", "Sales",
                              "Registers", "Reports", "Users", "Settings"}));

        step(QStringLiteral("1. administrator adds a drug"));
        DAY_VERIFY(m_day->go(QStringLiteral("Inventory"), QStringLiteral("Inventory Management")),
                   "inventory opens");
        // The same label is clicked twice in this step: here on the inventory page, and at the end
        // inside the editor, where it saves.
        DAY_VERIFY(m_day->click(QStringLiteral("Add Drug")), "the drug editor opens");
        // A QPointer turns null when its widget is deleted, so dialogClosed() can be asked about
        // the editor later without a dangling pointer.
        const QPointer<QWidget> editor = m_day->scope();
        QCOMPARE(editor->windowTitle(), QStringLiteral("Add New Drug"));
        DAY_VERIFY(m_day->type(QStringLiteral("Drug Name *"), cetirizine), "drug name typed");
        DAY_VERIFY(m_day->type(QStringLiteral("Generic Name"), QStringLiteral("Cetirizine hydrochloride")),
                   "generic name typed");
        DAY_VERIFY(m_day->choose(QStringLiteral("Category *"), QStringLiteral("Respiratory")),
                   "category chosen");
        DAY_VERIFY(m_day->type(QStringLiteral("Batch Number *"), QStringLiteral("CET-2401")), "batch typed");
        // The starting point for the later stock checks: 60 less the 3 sold gives 57.
        DAY_VERIFY(m_day->type(QStringLiteral("Quantity *"), QStringLiteral("60")), "quantity typed");
        DAY_VERIFY(m_day->choose(QStringLiteral("Unit"), QStringLiteral("strip")), "unit chosen");
        DAY_VERIFY(m_day->type(QStringLiteral("Buying Price (UGX) *"), QStringLiteral("800")),
                   "buying price typed");
        DAY_VERIFY(m_day->type(QStringLiteral("Selling Price (UGX) *"), QStringLiteral("1500")),
                   "selling price typed");
        DAY_VERIFY(m_day->type(QStringLiteral("Supplier *"), QStringLiteral("Medipharm Ltd")),
                   "supplier typed");
        // The calendar proposes a date a year ahead; the administrator takes it.
        DAY_VERIFY(m_day->click(QStringLiteral("Expiry Date *")), "the expiry calendar opens");
        const QPointer<QWidget> picker = m_day->scope();
        // Comparing with the editor proves that the click opened a second dialog, and that OK will
        // go to the calendar.
        DAY_VERIFY(picker != editor && m_day->find(QStringLiteral("Expiry Date")), "the calendar is shown");
        DAY_VERIFY(m_day->click(QStringLiteral("OK")), "the proposed expiry date taken");
        DAY_VERIFY(m_day->dialogClosed(picker), "the calendar closes");
        // 365 days, not one calendar year: the two differ by a day when 29 February lies between.
        // The date goes through the application's own formatter so that it matches the text on
        // screen.
        const QString expiry = Fmt::date(Clock::today().addDays(365).startOfDay(), Fmt::Pattern::Date);
        DAY_VERIFY(m_day->described(QStringLiteral("Expiry Date *"), expiry),
                   "the editor shows the chosen expiry date");
        DAY_VERIFY(m_day->click(QStringLiteral("Add Drug")), "the drug saved");
        DAY_VERIFY(m_day->messageShown(QStringLiteral("Drug added successfully")),
                   "the addition is confirmed");
        DAY_VERIFY(m_day->dialogClosed(editor), "the editor closes");
        // The predicate describes the content to look for; the check below then tests the returned
        // copy with more columns. The price typed as "1500" is listed as "UGX 1,500".
        const TableText drugs = m_day->table(QStringLiteral("Drugs"),
                                             [](const TableText& t) { return hasRowWith(t, {cetirizine}); });
        DAY_VERIFY(hasRowWith(drugs, {cetirizine, QStringLiteral("CET-2401"), QStringLiteral("60"),
                                      QStringLiteral("strip"), QStringLiteral("UGX 1,500"), expiry,
                                      QStringLiteral("Medipharm Ltd")}),
                   "the new drug is listed with its entries");

        step(QStringLiteral("1. administrator adds a user"));
        DAY_VERIFY(m_day->go(QStringLiteral("Users"), QStringLiteral("User Management")), "users open");
        DAY_VERIFY(m_day->click(QStringLiteral("Add User")), "the user dialog opens");
        const QPointer<QWidget> userDialog = m_day->scope();
        QCOMPARE(nameOf(userDialog), QStringLiteral("Add New User"));
        DAY_VERIFY(m_day->type(QStringLiteral("Username *"), QStringLiteral("grace")), "username typed");
        // The cashier's slot signs in with this same password, so the two must change together.
        DAY_VERIFY(m_day->type(QStringLiteral("Password *"), QStringLiteral("counter-2024")),
                   "password typed");
        DAY_VERIFY(m_day->type(QStringLiteral("Full Name *"), newCashier), "full name typed");
        DAY_VERIFY(m_day->type(QStringLiteral("Email *"), QStringLiteral("grace@quorvel.ug")), "email typed");
        DAY_VERIFY(m_day->type(QStringLiteral("Phone *"), QStringLiteral("+256 700 123456")), "phone typed");
        // The role decides the short sidebar checked at the cashier's sign-in, and it appears in
        // the activity log entry checked at the end of the day.
        DAY_VERIFY(m_day->choose(QStringLiteral("Role *"), QStringLiteral("Cashier")), "role chosen");
        DAY_VERIFY(m_day->click(QStringLiteral("Add User")), "the user saved");
        DAY_VERIFY(m_day->messageShown(QStringLiteral("User created successfully")),
                   "the new account is confirmed");
        DAY_VERIFY(m_day->dialogClosed(userDialog), "the user dialog closes");
        const TableText users = m_day->table(QStringLiteral("Active Users"),
                                             [](const TableText& t) { return hasRowWith(t, {newCashier}); });
        DAY_VERIFY(hasRowWith(users, {newCashier}), "the new cashier is listed");

        step(QStringLiteral("1. administrator signs out"));
        // The next slot begins with a sign-in, so each user has to leave the window at the sign-in
        // screen.
        DAY_VERIFY(m_day->signOut(), "the sign-in screen returns");
    }

    void cashierSellsAtTheCounter()
    {
        step(QStringLiteral("2. the new cashier signs in"));
        // This account exists only because the dialog saved it, so the sign-in also proves that
        // the typed username and password were stored usably.
        DAY_VERIFY(m_day->signIn(QStringLiteral("grace"), QStringLiteral("counter-2024"), newCashier),
                   "the dashboard greets the new cashier");
        QCOMPARE(m_day->sidebarEntries(), (QStringList{"Dashboard", "Sales", "Reports"}));
        DAY_VERIFY(m_day->go(QStringLiteral("Sales"), QStringLiteral("Point of Sale")),
                   "the point of sale opens");

        step(QStringLiteral("2. cashier fills the cart"));
        const QString search = QStringLiteral("Search drugs by name, barcode, or batch...");
        // Enter adds the first match.
        DAY_VERIFY(m_day->type(search, QStringLiteral("ceti")), "first search typed");
        auto* results = m_day->find<QAbstractItemView>(QStringLiteral("Search results"));
        DAY_VERIFY(results, "the search results are shown");
        // Enter acts on the first match, so the test waits for the list to settle on one row
        // before pressing it.
        DAY_VERIFY(QTest::qWaitFor([&] { return results->model()->rowCount() == 1; }),
                   "one drug matches \"ceti\"");
        QTest::keyClick(m_day->find<QLineEdit>(search), Qt::Key_Return);
        QWidget* cetirizineLine = m_day->find(cetirizine);
        DAY_VERIFY(cetirizineLine, "Cetirizine is in the cart");
        // A double click on a result adds it too.
        DAY_VERIFY(m_day->type(search, QStringLiteral("parac")), "second search typed");
        // The row count alone would not do: the search for "ceti" also ended with one row, so a
        // stale list would pass. The name in the row shows that the new search has arrived.
        DAY_VERIFY(QTest::qWaitFor([&] {
                       return results->isVisible() && results->model()->rowCount() == 1 &&
                              results->model()->index(0, 0).data().toString().contains(paracetamol);
                   }),
                   "Paracetamol is found");
        QPoint row;
        // The position is worked out afresh on each poll, and the last value is the one the clicks
        // use. The offset of 40 by 12 moves the point off the row's corner and into its body.
        DAY_VERIFY(QTest::qWaitFor([&] {
                       row = results->visualRect(results->model()->index(0, 0)).topLeft() + QPoint(40, 12);
                       return results->viewport()->rect().contains(row);
                   }),
                   "the result is laid out");
        // As the mouse does it: press, release, then the second press arrives as a double click.
        QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, row);
        QTest::mouseDClick(results->viewport(), Qt::LeftButton, {}, row);
        QTest::mouseRelease(results->viewport(), Qt::LeftButton, {}, row);
        QWidget* paracetamolLine = m_day->find(paracetamol);
        DAY_VERIFY(paracetamolLine, "Paracetamol is in the cart");

        // Three strips of Cetirizine, two boxes of Paracetamol.
        for (int i = 0; i < 2; ++i) {
            // Both cart lines have a button with this name, so the search is limited to one line.
            // The line is looked up again each round, so nothing depends on the widget surviving a
            // change. Two clicks take the quantity from 1 to 3.
            DAY_VERIFY(m_day->click(QStringLiteral("Increase quantity"), m_day->find(cetirizine)),
                       "Cetirizine raised");
        }
        DAY_VERIFY(m_day->click(QStringLiteral("Increase quantity"), m_day->find(paracetamol)),
                   "Paracetamol raised");
        // Gives an empty string when the line, the field or its accessible interface is not found,
        // so the comparison fails with a readable difference instead of a null access.
        auto quantityOf = [&](const QString& drug) {
            QWidget* line = m_day->find(drug);
            QWidget* quantity = line ? m_day->find(QStringLiteral("Quantity"), line) : nullptr;
            // The quantity is a field the cashier can type into: its value is what a reader hears.
            QAccessibleInterface* face = quantity ? QAccessible::queryAccessibleInterface(quantity) : nullptr;
            return face ? face->text(QAccessible::Value) : QString();
        };
        QCOMPARE(quantityOf(cetirizine), QStringLiteral("3"));
        QCOMPARE(quantityOf(paracetamol), QStringLiteral("2"));
        DAY_VERIFY(m_day->find(QStringLiteral("Subtotal: UGX 5,500")), "the subtotal is 3 x 1,500 + 2 x 500");
        DAY_VERIFY(m_day->type(QStringLiteral("Discount (UGX)"), QStringLiteral("500")), "discount typed");
        DAY_VERIFY(m_day->find(QStringLiteral("Total Amount: UGX 5,000")),
                   "the total takes the discount off");

        step(QStringLiteral("2. cashier completes the sale"));
        DAY_VERIFY(m_day->click(QStringLiteral("Complete Sale")), "sale completed");
        // The jobs add up over the whole day: this is the first, and the best sellers report later
        // waits for the second.
        DAY_VERIFY(QTest::qWaitFor([&] { return m_env->printer().jobs.size() == 1; }),
                   "the receipt goes to the printer");
        // The number is generated by the application, so it is read back. No WHERE is needed,
        // since this is the day's one sale.
        m_receiptNumber = m_env->scalar(QStringLiteral("SELECT receipt_number FROM sales")).toString();
        const FakePrintService::Job receipt = m_env->printer().jobs.first();
        QCOMPARE(receipt.name, QStringLiteral("Receipt_") + m_receiptNumber);
        const QString text = Readers::pdfText(receipt.pdf);
        QString missing;
        // The order matters, as a bare "3" or "2" means little unless it follows its drug's name.
        // The receipt prints line amounts without a thousands separator, "UGX 4500", but the
        // totals with one, "UGX 5,500". On failure the whole receipt text goes into the message.
        QVERIFY2(Readers::inOrder(text,
                                  {m_receiptNumber, newCashier, cetirizine, "3", "UGX 1500", "UGX 4500",
                                   paracetamol, "2", "UGX 500", "UGX 1000", "Subtotal: UGX 5,500",
                                   "Discount: UGX 500", "Total: UGX 5,000"},
                                  &missing),
                 qPrintable(m_step + ": the receipt lacks " + missing + "\n" + text));
        DAY_VERIFY(m_day->messageShown(QStringLiteral("Sale completed successfully!")),
                   "the sale is confirmed");
        DAY_VERIFY(m_day->find(QStringLiteral("Cart Items (0)")),
                   "the cart is emptied for the next customer");

        step(QStringLiteral("2. cashier signs out"));
        DAY_VERIFY(m_day->signOut(), "the sign-in screen returns");
    }

    void stockManagerSeesTheLowerStock()
    {
        step(QStringLiteral("3. stock manager checks the shelves"));
        DAY_VERIFY(m_day->signIn(QStringLiteral("stockmanager"),
                                 TestEnvironment::initialPasswords().stockManager,
                                 QStringLiteral("Ravia Stock Manager")),
                   "the dashboard greets the stock manager");
        QCOMPARE(m_day->sidebarEntries(),
                 (QStringList{"Dashboard", "Inventory", "Deliveries", "Stock Take", "Buying", "Reports"}));
        DAY_VERIFY(m_day->go(QStringLiteral("Inventory"), QStringLiteral("Inventory Management")),
                   "inventory opens");
        // The predicate names just the two drugs that were sold: 60 - 3 = 57 and 100 - 2 = 98. The
        // check below adds Amoxicillin, which must not have moved from 40.
        const TableText drugs = m_day->table(QStringLiteral("Drugs"), [](const TableText& t) {
            return cell(t, cetirizine, QStringLiteral("Quantity")) == QLatin1String("57") &&
                   cell(t, paracetamol, QStringLiteral("Quantity")) == QLatin1String("98");
        });
        DAY_VERIFY(cell(drugs, cetirizine, QStringLiteral("Quantity")) == QLatin1String("57") &&
                       cell(drugs, paracetamol, QStringLiteral("Quantity")) == QLatin1String("98") &&
                       cell(drugs, QStringLiteral("Amoxicillin 250mg"), QStringLiteral("Quantity")) ==
                           QLatin1String("40"),
                   "the sold units are off the shelf");
        DAY_VERIFY(m_day->signOut(), "the sign-in screen returns");
    }

    void administratorReviewsTheDay()
    {
        step(QStringLiteral("4. administrator reads the dashboard"));
        DAY_VERIFY(m_day->signIn(QStringLiteral("admin"), TestEnvironment::initialPasswords().admin,
                                 QStringLiteral("System Administrator")),
                   "the dashboard greets the administrator");
        // The figure is what the customer paid, 5,500 less the discount of 500.
        DAY_VERIFY(m_day->described(QStringLiteral("Today's Sales"), QStringLiteral("UGX 5,000")),
                   "today's sales figure");
        // Two drugs stocked before the window opened and one added through the editor.
        DAY_VERIFY(m_day->described(QStringLiteral("Total Drugs"), QStringLiteral("3")), "the drug count");

        step(QStringLiteral("4. sales overview"));
        DAY_VERIFY(m_day->go(QStringLiteral("Reports"), QStringLiteral("Reports & Analytics")),
                   "reports open");
        DAY_VERIFY(m_day->chooseTab(QStringLiteral("Sales Overview")), "sales overview chosen");
        DAY_VERIFY(m_day->described(QStringLiteral("Total Sales"), QStringLiteral("UGX 5,000")),
                   "total sales");
        DAY_VERIFY(m_day->described(QStringLiteral("Transactions"), QStringLiteral("1")), "one transaction");
        const TableText recent = m_day->table(QStringLiteral("Recent Transactions"), [&](const TableText& t) {
            return hasRowWith(t, {m_receiptNumber});
        });
        DAY_VERIFY(hasRowWith(recent, {m_receiptNumber, QStringLiteral("UGX 5,000")}),
                   "the sale is among the recent transactions");

        step(QStringLiteral("4. sales workbook"));
        const QString workbook = QDir(m_env->documentsDir()).filePath(QStringLiteral("sales-today.xlsx"));
        // Has to be set before the click, because the scripted file dialog answers as soon as the
        // export asks for a name.
        m_env->dialogs().setNextFileName(workbook);
        DAY_VERIFY(m_day->click(QStringLiteral("Export Excel")), "workbook export started");
        DAY_VERIFY(m_day->messageShown(QStringLiteral("Report saved to ") + workbook),
                   "the workbook is saved");
        QString error;
        // The saved file is read back from disk, so the test does not rest on the success message
        // alone.
        const QList<Readers::XlsxSheet> sheets = Readers::readXlsx(workbook, &error);
        QVERIFY2(error.isEmpty(), qPrintable(m_step + ": " + error));
        const QString today = Fmt::date(Clock::today().startOfDay(), Fmt::Pattern::FileDate);
        // What the application suggested, which is separate from the "sales-today.xlsx" the test
        // chose to save under.
        QCOMPARE(m_env->dialogs().calls.last().proposedName,
                 QStringLiteral("Sales Report_%1.xlsx").arg(today));
        // An empty "Sheet1" comes first, as in a fresh workbook.
        QCOMPARE(sheets.size(), 2);
        QCOMPARE(sheets.last().name, QStringLiteral("Sales Report"));
        // A heading row and the one sale.
        QCOMPARE(sheets.last().rows.size(), 2);
        const QList<Readers::XlsxCellValue>& sold = sheets.last().rows[1];
        QCOMPARE(sold.first().value.toString(), m_receiptNumber);
        // Columns count from 0. QList::value() gives an empty cell when the row is too short, so
        // that case fails the comparison instead of going out of bounds. The cashier never picked
        // a payment method, so "Cash" is what a sale gets by default.
        QCOMPARE(sold.value(3).value.toString(), QStringLiteral("Cash"));
        QCOMPARE(sold.value(4).value.toDouble(), 5000.0);

        step(QStringLiteral("4. profit and loss"));
        DAY_VERIFY(m_day->chooseTab(QStringLiteral("Profit & Loss")), "profit and loss chosen");
        // The line totals of 5,500 less the discount of 500 on the whole sale.
        DAY_VERIFY(m_day->described(QStringLiteral("Net Revenue"), QStringLiteral("UGX 5,000")),
                   "net revenue");
        DAY_VERIFY(m_day->described(QStringLiteral("Total Cost"), QStringLiteral("UGX 3,000")),
                   "cost: 3 x 800 + 2 x 300");
        // Revenue after the discount less cost: 5,000 - 3,000 = 2,000, which is 40% of 5,000.
        DAY_VERIFY(m_day->described(QStringLiteral("Net Profit"), QStringLiteral("UGX 2,000")), "net profit");
        DAY_VERIFY(m_day->described(QStringLiteral("Profit Margin"), QStringLiteral("40.0%")),
                   "profit margin");

        step(QStringLiteral("4. stock analysis"));
        DAY_VERIFY(m_day->chooseTab(QStringLiteral("Stock Analysis")), "stock analysis chosen");
        // Counts drugs, not units; the units would come to 57 + 98 + 40 = 195.
        DAY_VERIFY(m_day->described(QStringLiteral("Total Items"), QStringLiteral("3")),
                   "three drugs in stock");
        // At selling prices: 57 x 1,500 + 98 x 500 + 40 x 2,000.
        DAY_VERIFY(m_day->described(QStringLiteral("Stock Value"), QStringLiteral("UGX 214,500")),
                   "the stock value");

        step(QStringLiteral("4. best sellers"));
        DAY_VERIFY(m_day->chooseTab(QStringLiteral("Best Sellers")), "best sellers chosen");
        // A heading and the two drugs that were sold; Amoxicillin had no sales and is not listed.
        const TableText best = m_day->table(QStringLiteral("Best Selling Drugs"),
                                            [](const TableText& t) { return t.size() == 3; });
        // The size is tested again first, so a short table fails the check instead of being
        // indexed past its end.
        DAY_VERIFY(best.size() == 3 && best[1].contains(cetirizine) &&
                       best[1].contains(QStringLiteral("3")) && best[2].contains(paracetamol) &&
                       best[2].contains(QStringLiteral("2")),
                   "Cetirizine leads Paracetamol");
        DAY_VERIFY(m_day->click(QStringLiteral("Export PDF")), "best sellers PDF started");
        DAY_VERIFY(QTest::qWaitFor([&] { return m_env->printer().jobs.size() == 2; }),
                   "the report goes to the print preview");
        const FakePrintService::Job report = m_env->printer().jobs.last();
        QCOMPARE(report.name, QStringLiteral("BestSellers_") + today);
        QString missing;
        QVERIFY2(Readers::inOrder(Readers::pdfText(report.pdf),
                                  {"Best Sellers Report", cetirizine, "3", paracetamol, "2"}, &missing),
                 qPrintable(m_step + ": the report PDF lacks " + missing));

        step(QStringLiteral("4. activity log"));
        DAY_VERIFY(m_day->chooseTab(QStringLiteral("Activity Logs")), "activity logs chosen");
        const QStringList cashierIn{QStringLiteral("grace"), QStringLiteral("Login")};
        const QStringList managerOut{QStringLiteral("stockmanager"), QStringLiteral("Logout")};
        const QStringList created{QStringLiteral("admin"), QStringLiteral("Create User"),
                                  QStringLiteral("Created user: grace with role: Cashier")};
        // Waits for all three entries together; the separate checks below then tell which one is
        // absent.
        const TableText log = m_day->table(QStringLiteral("System Activity Logs"), [&](const TableText& t) {
            return hasRowWith(t, cashierIn) && hasRowWith(t, managerOut) && hasRowWith(t, created);
        });
        DAY_VERIFY(hasRowWith(log, cashierIn), "the new cashier's sign-in is logged");
        DAY_VERIFY(hasRowWith(log, managerOut), "the stock manager's sign-out is logged");
        DAY_VERIFY(hasRowWith(log, created), "the new account is logged with its creator");
    }

    // The backup is taken after the sale and before the deletion, so the restore must bring back
    // the drug and keep the sale.
    void administratorRestoresABackup()
    {
        step(QStringLiteral("4. administrator makes a backup"));
        DAY_VERIFY(m_day->go(QStringLiteral("Settings"), QStringLiteral("Save All Settings")),
                   "settings open");
        DAY_VERIFY(m_day->chooseTab(QStringLiteral("Backup & Restore")), "backup tab chosen");
        DAY_VERIFY(m_day->click(QStringLiteral("Create Backup")), "backup started");
        const QString made = QStringLiteral("Backup created successfully at: ");
        // The path is not known beforehand, so the message is matched by its fixed beginning.
        DAY_VERIFY(m_day->messageShown([&](const QString& text) { return text.startsWith(made); }),
                   "the backup is confirmed");
        // What follows the fixed beginning is the file's path, taken while the message is still on
        // show and given to the restore below.
        m_backupPath = MessageBar::shownText(m_app.get()).mid(made.size());
        QVERIFY2(QFile::exists(m_backupPath), qPrintable(m_step + ": no file at " + m_backupPath));

        step(QStringLiteral("4. administrator deletes the new drug"));
        DAY_VERIFY(m_day->go(QStringLiteral("Inventory"), QStringLiteral("Inventory Management")),
                   "inventory opens");
        // The live view and not a text copy, because the steps below need its model, its viewport
        // and its keyboard input.
        auto* drugs = m_day->find<QAbstractItemView>(QStringLiteral("Drugs"));
        DAY_VERIFY(drugs, "the drug table is shown");
        DAY_VERIFY(QTest::qWaitFor([&] { return hasRowWith(textOf(drugs), {cetirizine}); }),
                   "Cetirizine is listed");
        const TableText before = textOf(drugs);
        int row = 0;
        // Row 0 of the text is the heading, so text row n + 1 is model row n. With Cetirizine in
        // text row 2, the loop stops at row 1, its model row.
        while (row + 1 < before.size() && !before[row + 1].contains(cetirizine))
            ++row;
        const QModelIndex nameCell = drugs->model()->index(row, 0);
        // A row outside the viewport has a rectangle outside it too, and the click would miss.
        drugs->scrollTo(nameCell);
        // Item views take mouse events on their viewport, while the Delete key goes to the view
        // itself and acts on the row just clicked.
        QTest::mouseClick(drugs->viewport(), Qt::LeftButton, {}, drugs->visualRect(nameCell).center());
        QTest::keyClick(drugs, Qt::Key_Delete);
        // Makes sure the question is about the right drug before anything is confirmed.
        DAY_VERIFY(m_day->find(QStringLiteral("Drug: ") + cetirizine), "the deletion asks about Cetirizine");
        const QPointer<QWidget> confirm = m_day->scope();
        DAY_VERIFY(m_day->click(QStringLiteral("Delete")), "deletion confirmed");
        DAY_VERIFY(m_day->messageShown(QStringLiteral("Drug deleted successfully")),
                   "the deletion is confirmed");
        DAY_VERIFY(m_day->dialogClosed(confirm), "the question closes");
        DAY_VERIFY(QTest::qWaitFor([&] { return !hasRowWith(textOf(drugs), {cetirizine}); }),
                   "Cetirizine leaves the list");
        // Checked in the database as well as on screen, so the restore below has a real loss to
        // undo.
        QCOMPARE(m_env->count(QStringLiteral("drugs")), 2);

        step(QStringLiteral("4. administrator restores the backup"));
        DAY_VERIFY(m_day->go(QStringLiteral("Settings"), QStringLiteral("Save All Settings")),
                   "settings open");
        DAY_VERIFY(m_day->chooseTab(QStringLiteral("Backup & Restore")), "backup tab chosen");
        // The backup file first, then the question that names it.
        m_env->dialogs().setNextFileName(m_backupPath);
        DAY_VERIFY(m_day->click(QStringLiteral("Restore from Backup")), "restore started");
        QCOMPARE(m_env->dialogs().calls.last().title, QStringLiteral("Select Backup File"));
        // Taken after the click, once the scripted file dialog has answered, so this is the
        // warning and not the file choice.
        const QPointer<QWidget> question = m_day->scope();
        QCOMPARE(question->windowTitle(), QStringLiteral("Restore Database"));
        DAY_VERIFY(m_day->find(QStringLiteral("WARNING: This will replace all current data!")),
                   "the warning is shown");
        DAY_VERIFY(m_day->click(QStringLiteral("Restore")), "restore confirmed");
        DAY_VERIFY(m_day->messageShown(QStringLiteral("Database restored successfully")),
                   "the restore is confirmed");

        step(QStringLiteral("4. the morning's state is back"));
        DAY_VERIFY(m_day->go(QStringLiteral("Inventory"), QStringLiteral("Inventory Management")),
                   "inventory opens");
        // 57 and not 60, because the backup was made after the cashier's sale.
        const TableText restored = m_day->table(QStringLiteral("Drugs"), [](const TableText& t) {
            return cell(t, cetirizine, QStringLiteral("Quantity")) == QLatin1String("57");
        });
        DAY_VERIFY(cell(restored, cetirizine, QStringLiteral("Quantity")) == QLatin1String("57"),
                   "Cetirizine is back with its stock");
        QCOMPARE(m_env->count(QStringLiteral("drugs")), 3);
        QCOMPARE(m_env->count(QStringLiteral("sales")), 1);
        // The newest log row is the restore itself. The restore replaces the data, so an entry
        // written to the old database beforehand would not be found here.
        QCOMPARE(m_env->scalar(QStringLiteral("SELECT action FROM activity_logs ORDER BY id DESC LIMIT 1"))
                     .toString(),
                 QStringLiteral("Restore Backup"));
        DAY_VERIFY(m_day->go(QStringLiteral("Dashboard"), QStringLiteral("Sign Out")), "the dashboard opens");
        // The same figures as in the day's review, read again from the restored database.
        DAY_VERIFY(m_day->described(QStringLiteral("Today's Sales"), QStringLiteral("UGX 5,000")),
                   "the sale survives the restore");
        DAY_VERIFY(m_day->described(QStringLiteral("Total Drugs"), QStringLiteral("3")),
                   "the drug count is back");
    }
};

// Supplies main() with the QApplication that widgets need. The .moc include below it is required
// because the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(PharmacyDayTest)
#include "pharmacy_day_test.moc"
