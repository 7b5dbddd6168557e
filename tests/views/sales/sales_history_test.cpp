// The sales history, voids with their approval, returns and the cash-up, driven through the window.
#include "database/sales_activity.h"
#include "documents/receipt_paper.h"
#include "services/sale_corrections.h"
#include "services/settings_service.h"
#include "services/startup.h"
#include "support/document_readers.h"
#include "support/sale_fixtures.h"
#include "support/test_environment.h"
#include "util/clock.h"
#include "util/formatting.h"
#include "views/navigator.h"
#include "views/reports/period_chip.h"
#include "views/reports/period_selector.h"
#include "views/reports/reports_screen.h"
#include "views/routes.h"
#include "views/sales/approved_action_dialog.h"
#include "views/sales/cash_up_dialog.h"
#include "views/sales/return_items_dialog.h"
#include "views/sales/sale_details_panel.h"
#include "views/sales/sale_history_model.h"
#include "views/sales/sales_history_dialog.h"
#include "views/sales/sales_screen.h"
#include "views/sales/void_sale_dialog.h"
#include "widgets/message_bar.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using SaleFixtures::recordSale;
using SaleFixtures::userId;

namespace {

// Inserts a drug straight into the table and returns its id, read back as the highest one, so
// nothing else may insert drugs in between. The batch number comes from the first three letters of
// the name, so "Amoxil" gets AMO-1, and the buying price is half the selling price, 750 for 1500.
// Two names with the same first three letters would share a batch number.
qint64 addDrug(TestEnvironment& env, const QString& name, qint64 stock, double price)
{
    env.exec("INSERT INTO drugs (name, category_id, batch_number, buying_price, selling_price, quantity, "
             "expiry_date, supplier) VALUES (?, 1, ?, ?, ?, ?, 1900000000, 'Acme')",
             {name, QString(name.left(3).toUpper() + QStringLiteral("-1")), price / 2, price, stock});
    return env.scalar("SELECT MAX(id) FROM drugs").toLongLong();
}

// Presses a button as a user could: it must exist, be shown together with its parents, and be
// enabled. A failed check ends only this helper and marks the test failed; the calling test
// function carries on with its next statement.
void click(QPushButton* button)
{
    QVERIFY(button);
    QVERIFY(button->isVisible());
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

// Replaces the field's text with real key presses instead of setText, so validators and
// as-you-type handlers run as they do for a user. The old text is cleared first, otherwise a
// second attempt would be appended to it.
void typeInto(QLineEdit* field, const QString& text)
{
    field->clear();
    QTest::keyClicks(field, text);
}

// Clicks the row of the history table that shows the sale.
void clickSale(SalesHistoryDialog* history, qint64 saleId)
{
    SaleHistoryModel* model = history->model();
    int row = -1;
    // Rows arrive after the window opens, so this polls until the sale turns up. rowAt can come
    // back empty for a row that is counted but not yet available, hence the check before its id is
    // read.
    QVERIFY(QTest::qWaitFor([&] {
        for (int r = 0; r < model->rowCount(); ++r)
            if (const auto loaded = model->rowAt(r); loaded && loaded->sale.id == saleId)
                row = r;
        return row >= 0;
    }));
    QTableView* table = history->table();
    // The row must be scrolled into view first, because visualRect gives the place relative to the
    // viewport and a click on a row outside it would miss. For the same reason the click goes to
    // the viewport, not to the table itself.
    table->scrollTo(model->index(row, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(model->index(row, 1)).center());
    // Selecting a row fills the details panel later, not within the click. Waiting for the right
    // id lets callers use the panel's buttons straight away, knowing they act on this sale and not
    // on the one open before.
    QVERIFY(QTest::qWaitFor([&] {
        const auto& shown = history->detailsPanel()->details();
        return shown && shown->sale.id == saleId;
    }));
}

} // namespace

class SalesHistoryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function, and before each data row of a data-driven one,
    // so each starts with a fresh environment, two drugs of 20 in stock, no fixed clock and no
    // message left over. The fixed clock and the last message are static state that would
    // otherwise leak from one test into the next.
    void init()
    {
        Clock::setFixed(std::nullopt);
        MessageBar::clearLast();
        m_env = std::make_unique<TestEnvironment>();
        m_env->seed();
        m_amoxil = addDrug(*m_env, "Amoxil", 20, 1500);
        m_panadol = addDrug(*m_env, "Panadol", 20, 500);
    }
    // The window goes before the environment, so no widget is left alive over data that has been
    // taken away. The clock is released as well, because some tests fix it and may stop at a
    // failed check before their end.
    void cleanup()
    {
        m_nav.reset();
        m_env.reset();
        Clock::setFixed(std::nullopt);
    }

    // Follows one void from the cashier's click to the printed copy, with three attempts in the
    // same dialog: without a reason, with a wrong password, and with the right one. The stock
    // figures come from the sale of 2 Amoxil: 20 - 2 = 18 while it stands, 20 again once it is
    // voided.
    void cashierVoidNeedsAnAdministratorsPassword()
    {
        TestEnvironment& env = *m_env;
        const qint64 cashier = userId(env, "cashier");
        const Sale older = recordSale(env, {.lines = {{m_panadol, 1, 500}},
                                            .cashierId = cashier,
                                            .customerName = QStringLiteral("Jane Nakato")});
        const Sale sale = recordSale(env, {.lines = {{m_amoxil, 2, 1500}}, .cashierId = cashier});
        env.signInAs("cashier");
        SalesHistoryDialog* history = openHistory();
        QCOMPARE(history->windowTitle(), QStringLiteral("Sales History"));
        // 1 x 500 for the older sale and 2 x 1500 for the newer one make 3,500.
        QCOMPARE(history->summaryLabel()->text(), QStringLiteral("2 sales, UGX 3,500"));

        // The search narrows the list as the cashier types.
        typeInto(history->searchField(), QStringLiteral("nakato"));
        QTRY_COMPARE(history->model()->rowCount(), 1);
        QTRY_VERIFY(history->model()->rowAt(0) && history->model()->rowAt(0)->sale.id == older.id);
        history->searchField()->clear();
        QTRY_COMPARE(history->model()->rowCount(), 2);

        clickSale(history, sale.id);
        SaleDetailsPanel* details = history->detailsPanel();
        QCOMPARE(details->statusLabel()->text(), QStringLiteral("Completed"));
        QVERIFY(details->infoLines().contains(QStringLiteral("Cashier: Kelmo Cashier")));
        QCOMPARE(details->linesTable()->rowCount(), 1);
        click(details->voidButton());
        auto* dialog = history->findChild<VoidSaleDialog*>();
        QVERIFY(dialog);
        QVERIFY(dialog->needsApproval());

        // No reason: refused before anything is asked of the database.
        typeInto(dialog->approverNameField(), QStringLiteral("admin"));
        typeInto(dialog->approverPasswordField(), QStringLiteral("not-the-password"));
        click(dialog->confirmButton());
        // Compared at once, without polling: the missing reason is reported within the click
        // itself. The password's refusal further down arrives later and has to be waited for.
        QCOMPARE(dialog->messageOf(dialog->reasonField()), QStringLiteral("A reason is required"));

        // A wrong password: refused where it was typed, nothing stored but the failure's row, the
        // password gone.
        const qint64 activityBefore = env.count("activity_logs");
        typeInto(dialog->reasonField(), QStringLiteral("Wrong strength"));
        typeInto(dialog->approverPasswordField(), QStringLiteral("not-the-password"));
        click(dialog->confirmButton());
        QTRY_COMPARE(dialog->messageOf(dialog->approverPasswordField()), SaleCorrections::notApproved);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->approverPasswordField()->text(), QString());
        // The reason survives the refusal while the password does not, so the last attempt has
        // only the password to type again. The approver's name is not retyped either, and the void
        // succeeds with what the field still holds.
        QCOMPARE(dialog->reasonField()->text(), QStringLiteral("Wrong strength"));
        QCOMPARE(env.scalar("SELECT is_cancelled FROM sales WHERE id = ?", {sale.id}).toInt(), 0);
        QCOMPARE(env.count("activity_logs"), activityBefore + 1);
        QCOMPARE(env.scalar("SELECT action FROM activity_logs ORDER BY id DESC LIMIT 1").toString(),
                 QStringLiteral("Failed Approval"));
        QCOMPARE(env.scalar("SELECT quantity FROM drugs WHERE id = ?", {m_amoxil}).toLongLong(), qint64(18));

        // The administrator's password: voided, the approver recorded.
        typeInto(dialog->approverPasswordField(), TestEnvironment::initialPasswords().admin);
        click(dialog->confirmButton());
        // The dialog closes itself on success, and its absence among the history's children is the
        // sign that the void is done. The dialog pointer must not be used after this line.
        QTRY_VERIFY(!history->findChild<VoidSaleDialog*>());
        QCOMPARE(env.scalar("SELECT is_cancelled FROM sales WHERE id = ?", {sale.id}).toInt(), 1);
        QCOMPARE(env.scalar("SELECT quantity FROM drugs WHERE id = ?", {m_amoxil}).toLongLong(), qint64(20));
        // The void is logged under the administrator who approved it, although the cashier is the
        // one signed in.
        QCOMPARE(env.scalar("SELECT user_id FROM activity_logs ORDER BY id DESC LIMIT 1").toLongLong(),
                 userId(env, "admin"));
        QCOMPARE(env.scalar("SELECT details FROM activity_logs ORDER BY id DESC LIMIT 1").toString(),
                 QStringLiteral("Sale #%1 (%2) voided: Wrong strength").arg(sale.id).arg(sale.receiptNumber));
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Receipt #%1 voided").arg(sale.receiptNumber));

        // The history follows: the sale shows VOIDED, cannot be voided again, and prints as a void copy.
        QTRY_COMPARE(details->statusLabel()->text(), QStringLiteral("VOIDED"));
        QVERIFY(!details->voidButton()->isEnabled());
        QVERIFY(!details->returnButton()->isEnabled());
        // A voided sale still counts among the 2 sales, but its 3,000 leaves the total: 3,500 -
        // 3,000 = 500, with the voided amount shown apart.
        QTRY_COMPARE(history->summaryLabel()->text(),
                     QStringLiteral("2 sales, UGX 500  |  Voided: 1 sales, UGX 3,000"));
        // The summary and the page of rows are two reads: the rows may arrive a moment later.
        auto statusInList = [&] {
            const int row = history->model()->rowOfSale(sale.id);
            return row < 0 ? QString()
                           : history->model()->index(row, SaleHistoryModel::StatusColumn).data().toString();
        };
        QTRY_COMPARE(statusInList(), QStringLiteral("VOIDED"));

        // The reprint line on the copy takes its time from the clock, so it is fixed just before
        // the click to give a text that can be compared. The sale itself was recorded and listed
        // under the real time.
        Clock::setFixed(QDateTime(QDate(2026, 2, 3), QTime(17, 45)));
        click(details->printCopyButton());
        QTRY_COMPARE(env.printer().jobs.size(), 1);
        QCOMPARE(env.printer().jobs[0].name, QStringLiteral("Receipt_") + sale.receiptNumber);
        const QString text = Readers::pdfText(env.printer().jobs[0].pdf);
        // The fragments must follow one another in this order: the copy and void marks stand above
        // the receipt number and the items, where they can't be overlooked.
        QVERIFY2(Readers::inOrder(text, {"SALES RECEIPT", "COPY", "Reprinted 03/02/2026 17:45", "VOID",
                                         QStringLiteral("Receipt #: ") + sale.receiptNumber, "Amoxil"}),
                 qPrintable(text));
    }

    // Guessing in the approval dialog: a colleague's right password reads as a wrong one, every
    // refusal is logged, and after a few the administrator's own password waits its turn.
    void guessingInTheApprovalDialogCostsTime()
    {
        TestEnvironment& env = *m_env;
        const QDateTime start(QDate(2026, 2, 3), QTime(9, 0));
        // With the clock fixed, no time passes between the attempts however slowly the test runs,
        // so the waiting period can't run out by itself. The sale carries the same moment, which
        // keeps its date in step with the clock the window sees.
        Clock::setFixed(start);
        const Sale sale = recordSale(env, {.lines = {{m_amoxil, 1, 1500}}, .saleDate = start});
        env.signInAs("cashier");
        SalesHistoryDialog* history = openHistory();
        clickSale(history, sale.id);
        click(history->detailsPanel()->voidButton());
        auto* dialog = history->findChild<VoidSaleDialog*>();
        QVERIFY(dialog);
        typeInto(dialog->reasonField(), QStringLiteral("Entered twice"));
        const QPointer<VoidSaleDialog> open(dialog); // gone once an approval voids the sale
        auto tryApproval = [&](const QString& name, const QString& password) {
            typeInto(dialog->approverNameField(), name);
            typeInto(dialog->approverPasswordField(), password);
            click(dialog->confirmButton());
            // An approval is checked in the background, so each attempt waits until the dialog is
            // no longer running. A successful one destroys the dialog, so the guarded pointer is
            // tested first; calling isRunning on the plain pointer would then touch a deleted
            // object.
            QVERIFY(QTest::qWaitFor([&] { return !open || !open->isRunning(); }));
        };
        // The number of rows serves as a limit on the id in the query below, which works because
        // the log's ids are expected to run on from 1 without gaps.
        const qint64 rowsBefore = env.count("activity_logs");
        tryApproval("cashier", TestEnvironment::initialPasswords().cashier); // right, but without the right
        const QString colleague = dialog->messageOf(dialog->approverPasswordField());
        tryApproval("admin", "guess-1");
        const QString wrong = dialog->messageOf(dialog->approverPasswordField());
        // The two messages must be the same, so that the answer does not tell whether the password
        // was wrong or the person merely lacks the right to approve.
        QCOMPARE(colleague, wrong);
        QCOMPARE(wrong, SaleCorrections::notApproved);
        tryApproval("admin", "guess-2");
        tryApproval("admin", "guess-3");
        // Three failures on the account: the right password a moment later is not even checked.
        tryApproval("admin", TestEnvironment::initialPasswords().admin);
        QCOMPARE(dialog->messageOf(dialog->approverPasswordField()), SaleCorrections::notApproved);
        QCOMPARE(env.scalar("SELECT is_cancelled FROM sales WHERE id = ?", {sale.id}).toInt(), 0);
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM activity_logs WHERE action = 'Failed Approval' AND id > ?",
                            {rowsBefore})
                     .toLongLong(),
                 5);
        // Once the wait has passed, it is.
        Clock::setFixed(start.addSecs(2));
        tryApproval("admin", TestEnvironment::initialPasswords().admin);
        QTRY_VERIFY(!history->findChild<VoidSaleDialog*>());
        QCOMPARE(env.scalar("SELECT is_cancelled FROM sales WHERE id = ?", {sale.id}).toInt(), 1);
    }

    // An administrator gives only a reason. The password field is looked up by its object name to
    // show that it is not created at all, rather than merely hidden.
    void administratorVoidsWithoutApproval()
    {
        TestEnvironment& env = *m_env;
        const Sale sale = recordSale(env, {.lines = {{m_amoxil, 1, 1500}}});
        env.signInAs("admin");
        SalesHistoryDialog* history = openHistory();
        clickSale(history, sale.id);
        click(history->detailsPanel()->voidButton());
        auto* dialog = history->findChild<VoidSaleDialog*>();
        QVERIFY(dialog);
        QVERIFY(!dialog->needsApproval());
        QVERIFY(!dialog->findChild<QLineEdit*>("approverPasswordField"));
        typeInto(dialog->reasonField(), QStringLiteral("Entered twice"));
        click(dialog->confirmButton());
        QTRY_VERIFY(!history->findChild<VoidSaleDialog*>());
        QCOMPARE(env.scalar("SELECT is_cancelled FROM sales WHERE id = ?", {sale.id}).toInt(), 1);
    }

    // Returns one of three Amoxil from a discounted sale and follows it through the refund, the
    // stored sales, the stock, the slip and the history. A partial return voids the whole original
    // sale and records the kept items as a new one, which is why both ids are checked.
    void partialReturnThroughTheWindow()
    {
        TestEnvironment& env = *m_env;
        const Sale sale = recordSale(env, {.lines = {{m_amoxil, 3, 1500}, {m_panadol, 2, 500}},
                                           .discount = 550,
                                           .cashierId = userId(env, "cashier"),
                                           .paymentMethod = "Mobile Money",
                                           .customerName = QStringLiteral("Peter Okello")});
        // The counter prints on an 80 mm roll, straight to its printer.
        ReceiptSettings receipt = SettingsService::defaultReceipt();
        receipt.paper = ReceiptPaper::Roll80;
        receipt.printWithoutPreview = true;
        receipt.printerName = QStringLiteral("Counter Receipts");
        // Saved before the window is opened, so the dialogs and the slip work with the counter's
        // printer and roll from the start.
        env.context().settings().save(SettingsService::defaultCompany(), SettingsService::defaultSystem(),
                                      receipt);
        env.signInAs("cashier");
        SalesHistoryDialog* history = openHistory();
        clickSale(history, sale.id);
        click(history->detailsPanel()->returnButton());
        auto* dialog = history->findChild<ReturnItemsDialog*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->quantityFields().size(), 2);

        // Never more than was sold.
        QSpinBox* amoxil = dialog->quantityFields()[0];
        QCOMPARE(amoxil->maximum(), 3);
        amoxil->setFocus();
        QTest::keyClicks(amoxil, QStringLiteral("9"));
        // A 9 is above the maximum of 3, so the spin box refuses the key and stays at 0 instead of
        // cutting it down to 3. The arrow key then shows that the field still takes a permitted
        // step.
        QCOMPARE(amoxil->value(), 0);
        QTest::keyClick(amoxil, Qt::Key_Up);
        QCOMPARE(amoxil->value(), 1);
        // Kept: 2 x 1500 + 2 x 500 = 4000 of 5500, discount 550 x 4000 / 5500 = 400; back 4950 - 3600.
        QCOMPARE(dialog->refundText(), QStringLiteral("Refund: UGX 1,350"));

        // A return needs its reason, as a void does.
        typeInto(dialog->approverNameField(), QStringLiteral("admin"));
        typeInto(dialog->approverPasswordField(), TestEnvironment::initialPasswords().admin);
        // The approver and password are already right here, so the refusal can only come from the
        // empty reason.
        click(dialog->confirmButton());
        QCOMPARE(dialog->messageOf(dialog->reasonField()), QStringLiteral("A reason is required"));
        QVERIFY(dialog->isVisible());
        typeInto(dialog->reasonField(), QStringLiteral("Allergic reaction"));
        typeInto(dialog->approverPasswordField(), TestEnvironment::initialPasswords().admin);
        click(dialog->confirmButton());
        QTRY_VERIFY(!history->findChild<ReturnItemsDialog*>());
        QCOMPARE(MessageBar::lastText(),
                 QStringLiteral("Items of Receipt #%1 returned: refund UGX 1,350").arg(sale.receiptNumber));

        QCOMPARE(env.scalar("SELECT is_cancelled FROM sales WHERE id = ?", {sale.id}).toInt(), 1);
        const qint64 kept = env.scalar("SELECT MAX(id) FROM sales").toLongLong();
        QVERIFY(kept > sale.id);
        // The kept items are worth 4000 less their share of the discount, 400, so the new sale
        // stands at 3600. With the 1350 refunded that gives back the 4950 first paid.
        QCOMPARE(env.scalar("SELECT final_amount FROM sales WHERE id = ?", {kept}).toDouble(), 3600.0);
        QCOMPARE(env.scalar("SELECT customer_name FROM sales WHERE id = ?", {kept}).toString(),
                 QStringLiteral("Peter Okello"));
        QCOMPARE(
            env.scalar("SELECT quantity FROM sale_items WHERE sale_id = ? AND drug_id = ?", {kept, m_amoxil})
                .toLongLong(),
            qint64(2));
        // Voiding brings the 3 back and the new sale takes 2 out again: 20 - 3 + 3 - 2 = 18, one
        // more than after the first sale.
        QCOMPARE(env.scalar("SELECT quantity FROM drugs WHERE id = ?", {m_amoxil}).toLongLong(), qint64(18));
        QCOMPARE(env.scalar("SELECT action FROM activity_logs ORDER BY id DESC LIMIT 1").toString(),
                 QStringLiteral("Return Sale"));

        // The refund slip went to the counter's printer, on its roll, with the returned line only.
        QTRY_COMPARE(env.printer().jobs.size(), 1);
        // The job is named after the original receipt, the one the customer holds, and not after
        // the new sale of the kept items.
        QCOMPARE(env.printer().jobs[0].name, QStringLiteral("Receipt_") + sale.receiptNumber);
        QVERIFY(!env.printer().jobs[0].previewed);
        QCOMPARE(env.printer().jobs[0].printer, QStringLiteral("Counter Receipts"));
        // PDF pages are measured in points, 72 to the inch: 80 mm / 25.4 x 72 = 226.8, which
        // rounds to 227. Both sides are rounded so that a fraction of a point makes no difference.
        QCOMPARE(qRound(Readers::pdfPageSize(env.printer().jobs[0].pdf).width()), qRound(80 / 25.4 * 72));
        const QString text = Readers::pdfText(env.printer().jobs[0].pdf);
        // The slip says what it is: the refund, why, who approved it; no thanks for a purchase.
        QVERIFY2(Readers::inOrder(text, {"REFUND SLIP", QStringLiteral("Receipt #: ") + sale.receiptNumber,
                                         "Amoxil", "Subtotal:", "UGX 1,500", "Refund:", "UGX 1,350",
                                         "Reason: Allergic reaction", "Approved by: System Administrator",
                                         "Kept items: Receipt #"}),
                 qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("Panadol")));
        QVERIFY2(!text.contains(QStringLiteral("purchase")), qPrintable(text));

        // The history now lists the new sale, the old one voided by the return, with its reason;
        // the screen speaks of receipts, as the slip does.
        QTRY_COMPARE(history->model()->rowCount(), 2);
        QTRY_COMPARE(history->detailsPanel()->statusLabel()->text(), QStringLiteral("VOIDED"));
        // The new sale's number is read from the database, since only the original sale is known
        // to the test. The void note and the log entry must both lead to it.
        const QString keptNumber =
            env.scalar("SELECT receipt_number FROM sales WHERE id = ?", {kept}).toString();
        QTRY_VERIFY(
            history->detailsPanel()->voidNoteText().contains(QStringLiteral("Returned: Allergic reaction")));
        QVERIFY2(history->detailsPanel()->voidNoteText().contains(QStringLiteral("Kept items: Receipt #") +
                                                                  keptNumber),
                 qPrintable(history->detailsPanel()->voidNoteText()));
        // Unlike the screen, the log names each sale by its id as well as by its receipt number,
        // for the voided sale and for the one that replaces it.
        QCOMPARE(
            env.scalar("SELECT details FROM activity_logs ORDER BY id DESC LIMIT 1").toString(),
            QStringLiteral("Sale #%1 (%2) voided: Return (Allergic reaction); kept items in Sale #%3 (%4)")
                .arg(sale.id)
                .arg(sale.receiptNumber)
                .arg(kept)
                .arg(keptNumber));
    }

    // The sale opened beside the list is always one the list shows: a search for another receipt
    // opens that one, a search that finds nothing opens none.
    void theOpenSaleFollowsTheSearch()
    {
        TestEnvironment& env = *m_env;
        const Sale first = recordSale(env, {.lines = {{m_amoxil, 1, 1500}}});
        const Sale second = recordSale(env, {.lines = {{m_panadol, 2, 500}}});
        env.signInAs("admin");
        SalesHistoryDialog* history = openHistory();
        clickSale(history, first.id);
        typeInto(history->searchField(), second.receiptNumber);
        QTRY_COMPARE(history->model()->rowCount(), 1);
        QTRY_VERIFY(history->detailsPanel()->details() &&
                    history->detailsPanel()->details()->sale.id == second.id);
        QCOMPARE(history->selectedSaleId(), std::optional(second.id));
        QVERIFY(history->table()->selectionModel()->isRowSelected(0, {}));
        click(history->detailsPanel()->returnButton());
        auto* dialog = history->findChild<ReturnItemsDialog*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->quantityFields().size(), 1);
        QVERIFY(dialog->windowTitle().contains(second.receiptNumber));
        // Closed without confirming, so both sales stay as they were for the search that follows.
        dialog->reject();

        // No receipt matches this text, so the list turns empty. The details, the selection and
        // the action buttons must all go with it, or a sale no longer listed could still be
        // returned.
        typeInto(history->searchField(), QStringLiteral("RCP0"));
        QTRY_COMPARE(history->state(), QStringLiteral("empty"));
        QTRY_VERIFY(!history->detailsPanel()->details());
        QVERIFY(!history->selectedSaleId());
        QVERIFY(!history->detailsPanel()->returnButton()->isVisible());
    }

    // Opened, the cursor waits in the search; Tab goes from the search to the list and on to the
    // sale's actions, never round the cells of the list.
    void theHistoryIsWorkedFromTheKeyboard()
    {
        TestEnvironment& env = *m_env;
        const Sale sale = recordSale(env, {.lines = {{m_amoxil, 1, 1500}}});
        env.signInAs("admin");
        SalesHistoryDialog* history = openHistory();
        // Polled because focus arrives only once the window is active, which the window system may
        // grant a little after the window is shown.
        QTRY_COMPARE(QApplication::focusWidget(), history->searchField());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), history->table());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        // Wait for the sale to open before going on with Tab: the actions are not shown without a
        // sale, and a hidden button can't take the focus.
        QTRY_VERIFY(history->detailsPanel()->details() &&
                    history->detailsPanel()->details()->sale.id == sale.id);
        QStringList reached;
        // Stops at the void button, the last action looked for, or after eight presses, so a Tab
        // order that goes round the cells ends in a failed check and not in an endless loop. The
        // names collected on the way show where the focus went.
        for (int i = 0; i < 8 && QApplication::focusWidget() != history->detailsPanel()->voidButton(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget()->accessibleName();
        }
        QVERIFY2(reached.contains(QStringLiteral("Print Copy")) &&
                     reached.contains(QStringLiteral("Return Items")) &&
                     reached.contains(QStringLiteral("Void Sale")),
                 qPrintable(reached.join(QStringLiteral(", "))));
    }

    // On a small screen the list keeps its date, time and amount in sight (the sale's cashier and
    // payment are beside it in the details), and the sale's actions read whole.
    void aSmallScreenShowsTheWholeRow()
    {
        TestEnvironment& env = *m_env;
        const Sale sale =
            recordSale(env, {.lines = {{m_amoxil, 1, 1500}}, .customerName = QStringLiteral("Jane")});
        env.signInAs("admin");
        SalesHistoryDialog* history = openHistory();
        // As it opens on a 1024x768 screen.
        history->resize(984, 708);
        clickSale(history, sale.id);
        QTableView* table = history->table();
        // A scroll bar whose maximum is 0 has nothing to scroll to, so the columns shown fit the
        // table's width.
        QTRY_COMPARE(table->horizontalScrollBar()->maximum(), 0);
        const QModelIndex date = history->model()->index(0, SaleHistoryModel::DateColumn);
        // The length tells a whole date from a shortened one: 10 characters for the day, a space
        // and 5 for the time make 16.
        QTRY_VERIFY(date.data().toString().size() == 16); // "dd/MM/yyyy HH:mm"
        for (int column : {int(SaleHistoryModel::ReceiptColumn), int(SaleHistoryModel::DateColumn),
                           int(SaleHistoryModel::AmountColumn), int(SaleHistoryModel::StatusColumn)}) {
            QVERIFY(!table->isColumnHidden(column));
            const QString text = history->model()->index(0, column).data().toString();
            // The text must be narrower than its column, not just equal to it, because a cell also
            // needs room for its margins; otherwise the end would be cut off.
            QVERIFY2(table->fontMetrics().horizontalAdvance(text) < table->columnWidth(column),
                     qPrintable(text));
        }
        SaleDetailsPanel* details = history->detailsPanel();
        for (QPushButton* button :
             {details->printCopyButton(), details->returnButton(), details->voidButton()})
            QTRY_VERIFY2(button->fontMetrics().horizontalAdvance(button->text()) + 16 <= button->width(),
                         qPrintable(button->text()));
    }

    // The void and return dialogs of a sale of three lines fit a 1024x768 screen whole: nothing
    // scrolls inside them.
    void theCorrectionDialogsFitWithoutScrolling()
    {
        TestEnvironment& env = *m_env;
        // The long name makes the third line the likeliest to wrap, and so to show a form that is
        // too low for its texts.
        const qint64 third = addDrug(env, "Cetirizine 10mg Tablets", 20, 300);
        const Sale sale =
            recordSale(env, {.lines = {{m_amoxil, 1, 1500}, {m_panadol, 2, 500}, {third, 3, 300}}});
        env.signInAs("cashier"); // who needs the administrator's approval: the tallest dialogs
        SalesHistoryDialog* history = openHistory();
        history->resize(984, 708);
        clickSale(history, sale.id);
        for (QPushButton* button :
             {history->detailsPanel()->voidButton(), history->detailsPanel()->returnButton()}) {
            click(button);
            ApprovedActionDialog* dialog = nullptr;
            // Both dialogs are found through the type they share, so one loop serves for the void
            // and the return. The assignment sits inside the condition so that each poll looks the
            // dialog up anew.
            QTRY_VERIFY((dialog = history->findChild<ApprovedActionDialog*>()) && dialog->isVisible());
            auto* scroll = dialog->findChild<QScrollArea*>();
            // The form has no useful height until it has been laid out. Without this wait the
            // scroll bar's maximum could be 0 merely because nothing has been measured yet.
            QTRY_VERIFY(scroll->widget()->height() > 0);
            QTRY_COMPARE(scroll->verticalScrollBar()->maximum(), 0);
            // ... nor is squeezed: the form has the height its wrapped texts need at its width.
            QWidget* form = scroll->widget();
            QTRY_VERIFY2(
                form->height() >= form->heightForWidth(form->width()),
                qPrintable(
                    QStringLiteral("%1 < %2").arg(form->height()).arg(form->heightForWidth(form->width()))));
            dialog->reject();
            // The first dialog must be gone before the next button is clicked, or the search by
            // the shared type could find the old one again and measure it twice.
            QTRY_VERIFY(!history->findChild<ApprovedActionDialog*>());
        }
    }

    // A receipt's barcode scanned into the search opens its sale, whatever day it was sold, with
    // the cursor on it for the copy or the return.
    void aScannedReceiptOpensItsSale()
    {
        TestEnvironment& env = *m_env;
        const QDateTime earlier = QDateTime::currentDateTime().addDays(-3);
        const Sale old = recordSale(env, {.lines = {{m_amoxil, 1, 1500}}, .saleDate = earlier});
        // A second sale from today, so that opening the right one depends on the number scanned
        // and not on there being a single sale to choose.
        recordSale(env, {.lines = {{m_panadol, 1, 500}}});
        env.signInAs("admin");
        SalesHistoryDialog* history = openHistory();
        QTRY_COMPARE(QApplication::focusWidget(), history->searchField());
        // A barcode scanner set up as a keyboard types the number and ends it with Return, which
        // is what these two lines imitate.
        QTest::keyClicks(history->searchField(), old.receiptNumber);
        QTest::keyClick(history->searchField(), Qt::Key_Return);
        QTRY_VERIFY(history->detailsPanel()->details() &&
                    history->detailsPanel()->details()->sale.id == old.id);
        // The scan also moves the period, here to the single day three days ago on which the sale
        // was made, so that the opened sale belongs to the list beside it.
        QCOMPARE(history->periodSelector()->period(), ReportPeriod::custom(earlier.date(), earlier.date()));
        QTRY_COMPARE(QApplication::focusWidget(), history->table());
    }

    // The same at the counter: the receipt scanned into the drug search opens the history on it.
    void aReceiptScannedAtTheCounterOpensItsSale()
    {
        TestEnvironment& env = *m_env;
        const Sale sale = recordSale(
            env, {.lines = {{m_amoxil, 2, 1500}}, .saleDate = QDateTime::currentDateTime().addDays(-40)});
        env.signInAs("cashier");
        SalesScreen* screen = openSales();
        QLineEdit* search = screen->searchField();
        search->setFocus();
        QTest::keyClicks(search, sale.receiptNumber);
        QTest::keyClick(search, Qt::Key_Return);
        SalesHistoryDialog* history = nullptr;
        QTRY_VERIFY((history = screen->findChild<SalesHistoryDialog*>()) && history->isVisible());
        QTRY_VERIFY(history->detailsPanel()->details() &&
                    history->detailsPanel()->details()->sale.id == sale.id);
        // The number must not stay behind as a drug search, nor add anything to the cart: the
        // counter is ready for the next customer once the history is closed.
        QVERIFY(search->text().isEmpty());
        QVERIFY(screen->cart().isEmpty());
    }

    // Cashes up a cashier who sold for cash and by card on a day when the administrator sold too.
    // The cashier's cash sale is 3,000 - 100 = 2,900 and the card sale 500, so the net is 3,400,
    // but only 2,900 should be in the drawer. The administrator's 2,000 must appear in no figure.
    void cashierCashesUpTheirOwnDay()
    {
        TestEnvironment& env = *m_env;
        const qint64 cashier = userId(env, "cashier");
        recordSale(env, {.lines = {{m_amoxil, 2, 1500}}, .discount = 100, .cashierId = cashier});
        recordSale(env, {.lines = {{m_panadol, 1, 500}}, .cashierId = cashier, .paymentMethod = "Card"});
        recordSale(env, {.lines = {{m_panadol, 4, 500}}, .cashierId = userId(env, "admin")});
        env.signInAs("cashier");
        SalesScreen* screen = openSales();
        click(screen->findChild<QPushButton*>("cashUpButton"));
        auto* dialog = m_nav->findChild<CashUpDialog*>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->cashUp().has_value());
        // A cashier can't choose another person: the field shows their own name and is locked.
        QVERIFY(!dialog->cashierField()->isEnabled());
        QCOMPARE(dialog->cashierField()->currentText(), QStringLiteral("Kelmo Cashier"));
        QCOMPARE(dialog->figuresTable()->rowCount(), 3); // Cash, Card, Total
        // Row 2 is the total over both ways of paying, and the last figure checked there is the
        // net amount after the discount.
        QCOMPARE(dialog->figuresTable()->item(2, 7)->text(), QStringLiteral("UGX 3,400"));
        QCOMPARE(dialog->expectedLabel()->text(), QStringLiteral("Expected cash: UGX 2,900"));

        // An empty count is refused, not taken as zero, which would otherwise be recorded as the
        // whole 2,900 missing.
        click(dialog->confirmButton());
        QCOMPARE(dialog->messageOf(dialog->countedField()),
                 QStringLiteral("Enter the cash counted in the drawer"));
        typeInto(dialog->countedField(), QStringLiteral("2,800"));
        // The difference is counted less expected, 2,800 - 2,900 = -100, so a shortage is
        // negative. It is up to date as soon as the typing ends, and the comma between the
        // thousands is accepted.
        QCOMPARE(dialog->differenceLabel()->text(), QStringLiteral("Difference: UGX -100"));
        click(dialog->confirmButton());
        QTRY_VERIFY(!m_nav->findChild<CashUpDialog*>());

        QCOMPARE(env.scalar("SELECT action || '|' || module || '|' || user_id FROM activity_logs ORDER BY id "
                            "DESC LIMIT 1")
                     .toString(),
                 QStringLiteral("Cash Up|Sales|%1").arg(cashier));
        // The entry keeps the whole calculation, not just the difference, so the day can be
        // checked later: gross 3,500 less 100 gives 3,400 net, with cash expected and counted
        // beside it.
        const QString details =
            env.scalar("SELECT details FROM activity_logs ORDER BY id DESC LIMIT 1").toString();
        QCOMPARE(details, QStringLiteral(
                              "Cash up of %1 for Kelmo Cashier: 2 sales, gross UGX 3,500, discounts UGX 100, "
                              "voids UGX 0 (0), returns UGX 0 (0), net UGX 3,400; cash expected UGX 2,900, "
                              "counted UGX 2,800, difference UGX -100")
                              .arg(Fmt::date(Clock::today(), Fmt::Pattern::Date)));
        QTRY_COMPARE(env.printer().jobs.size(), 1);
        QCOMPARE(env.printer().jobs[0].name,
                 QStringLiteral("CashUp_") + Fmt::date(Clock::today(), Fmt::Pattern::FileDate));
        QVERIFY(
            Readers::pdfText(env.printer().jobs[0].pdf).contains(QStringLiteral("Counted cash: UGX 2,800")));
    }

    // Qt Test calls this first and runs the test of the same name once for each row. Only the
    // administrator is offered the sales history from the reports; the other two roles must not
    // find the button.
    void historyFromReportsIsForAdministrators_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<bool>("offered");
        QTest::newRow("admin") << "admin" << true;
        QTest::newRow("cashier") << "cashier" << false;
        QTest::newRow("stock manager") << "stockmanager" << false;
    }

    void historyFromReportsIsForAdministrators()
    {
        QFETCH(QString, username);
        QFETCH(bool, offered);
        recordSale(*m_env, {.lines = {{m_amoxil, 1, 1500}}});
        m_env->signInAs(username);
        m_nav = std::make_unique<Navigator>(Routes::createScreen);
        m_nav->resize(1280, 800);
        m_nav->replace(Routes::reports);
        m_nav->show();
        // The lookup is expected to give null for users who are not offered the history, so a
        // missing button is the result being tested, and the function ends there for them.
        auto* button = m_nav->currentScreen()->findChild<QPushButton*>("salesHistoryButton");
        QCOMPARE(button != nullptr, offered);
        if (!offered)
            return;
        click(button);
        auto* history = m_nav->currentScreen()->findChild<SalesHistoryDialog*>();
        QVERIFY(history);
        QTRY_COMPARE(history->state(), QStringLiteral("list"));
        // It opens on the period of the reports (the last 30 days).
        QCOMPARE(history->periodChip()->label(),
                 qobject_cast<ReportsScreen*>(m_nav->currentScreen())->periodChip()->label());
    }

private:
    // Builds a new window for the user signed in at that moment, so signInAs must come before it.
    // Replacing m_nav destroys the earlier window along with its dialogs. Returns null when the
    // screen shown is not the sales screen.
    SalesScreen* openSales()
    {
        m_nav = std::make_unique<Navigator>(Routes::createScreen);
        m_nav->resize(1280, 800);
        m_nav->replace(Routes::sales);
        m_nav->show();
        // Focus and keyboard checks need an active window; without this, focusWidget could stay
        // null when the tests run with other windows around.
        QApplication::setActiveWindow(m_nav.get());
        return qobject_cast<SalesScreen*>(m_nav->currentScreen());
    }

    // Opens the history the way a user does, from its button on the sales screen, and returns once
    // the list is filled. The result of the wait is dropped on purpose: the tests check what they
    // need themselves. At least one sale should be recorded beforehand, or the list state may
    // never come and the wait runs to its limit.
    SalesHistoryDialog* openHistory()
    {
        SalesScreen* screen = openSales();
        if (!screen)
            return nullptr;
        QTest::mouseClick(screen->findChild<QPushButton*>("salesHistoryButton"), Qt::LeftButton);
        auto* history = screen->findChild<SalesHistoryDialog*>();
        if (history)
            static_cast<void>(
                QTest::qWaitFor([history] { return history->state() == QLatin1String("list"); }));
        return history;
    }

    // The order matters: members are destroyed in reverse, so the window goes before the
    // environment here as well, just as in cleanup.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<Navigator> m_nav;
    // Ids of the two drugs, set anew for each test, since each environment starts with its own
    // database rows.
    qint64 m_amoxil = 0;
    qint64 m_panadol = 0;
};

// Creates the QApplication that widgets need and runs the slots above. The class is declared in a
// .cpp, so its generated meta-object code has to be included below it, after the full declaration.
QTEST_MAIN(SalesHistoryTest)
#include "sales_history_test.moc"
