// Buying in the window: suggestions typed over and made into an order, sent, copied and received
// against on the deliveries screen; what is owed, paid; near-expiry batches returned with their note
// and credited.
#include "config/app_theme.h"
#include "database/buying_tables.h"
#include "logic/reorder_rules.h"
#include "support/document_readers.h"
#include "support/drug_fixtures.h"
#include "support/test_environment.h"
#include "util/clock.h"
#include "views/buying/buying_page.h"
#include "views/buying/buying_screen.h"
#include "views/buying/order_lines_model.h"
#include "views/buying/orders_tab.h"
#include "views/buying/payables_tab.h"
#include "views/buying/payment_dialogs.h"
#include "views/buying/reorder_tab.h"
#include "views/buying/return_dialogs.h"
#include "views/buying/returns_tab.h"
#include "views/buying/suggestion_model.h"
#include "views/deliveries/deliveries_page.h"
#include "views/deliveries/deliveries_screen.h"
#include "views/deliveries/delivery_line_editor.h"
#include "views/deliveries/delivery_lines_model.h"
#include "views/inventory/drug_list_tab.h"
#include "views/inventory/drug_table_model.h"
#include "views/inventory/inventory_screen.h"
#include "views/my_app.h"
#include "views/navigator.h"
#include "views/routes.h"
#include "widgets/message_bar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace BuyingTables;

namespace {

// A batch stocked 200 days ago that sold `perMonth` units in each of the last three months.
Drug stockedDrug(TestEnvironment& env, const QString& name, qint64 quantity, qint64 perMonth)
{
    const Drug drug = DrugFixtures::addDrug(env, {.name = name, .quantity = quantity, .buyingPrice = 1200});
    const QDateTime long_ago = Clock::now().addDays(-200);
    env.exec("UPDATE drugs SET created_at = ? WHERE id = ?", {long_ago, drug.id});
    env.exec("UPDATE stock_movements SET movement_date = ? WHERE drug_id = ?", {long_ago, drug.id});
    for (int month = 0; month < 3; ++month) {
        const QDateTime when = Clock::now().addDays(-(month * 30 + 10));
        env.exec("INSERT INTO sales (receipt_number, total_amount, final_amount, payment_method, cashier_id, "
                 "sale_date) VALUES (?, 1, 1, 'Cash', 1, ?)",
                 {QStringLiteral("T-%1-%2").arg(drug.id).arg(month), when});
        env.exec("INSERT INTO sale_items (sale_id, drug_id, drug_name, batch_number, quantity, unit_price, "
                 "total_price) VALUES ((SELECT MAX(id) FROM sales), ?, ?, ?, ?, 1, 1)",
                 {drug.id, drug.name, drug.batchNumber, perMonth});
    }
    return drug;
}

class Fixture {
public:
    Fixture()
    {
        env.seed();
        env.signInAs(QStringLiteral("stockmanager"));
        amoxil = stockedDrug(env, QStringLiteral("Amoxil"), 20, 30); // needs 2 x 30 - 20 = 40
        zinnat = stockedDrug(env, QStringLiteral("Zinnat"), 10, 15); // needs 20
        stockedDrug(env, QStringLiteral("Panadol"), 500, 10);        // enough
        window = std::make_unique<MyApp>(Routes::buying);
        window->resize(1366, 768);
        window->show();
        window->activateWindow();
    }

    BuyingPage* page() const
    {
        auto* screen = qobject_cast<BuyingScreen*>(window->navigator()->currentScreen());
        return screen ? screen->page() : nullptr;
    }
    DeliveriesPage* deliveries() const
    {
        auto* screen = qobject_cast<DeliveriesScreen*>(window->navigator()->currentScreen());
        return screen ? screen->page() : nullptr;
    }
    SuggestionModel* suggestions() const { return page()->reorderTab()->model(); }
    DrugTableModel* inventoryModel() const
    {
        auto* screen = qobject_cast<InventoryScreen*>(window->navigator()->currentScreen());
        DrugListTab* tab = screen ? screen->drugsTab(QStringLiteral("all")) : nullptr;
        return tab ? tab->model() : nullptr;
    }
    int rowOf(const QString& drug) const
    {
        for (int row = 0; row < suggestions()->rowCount(); ++row)
            if (suggestions()->lines()[row].suggestion.drugName == drug)
                return row;
        return -1;
    }
    QString cell(int row, int column) const { return suggestions()->index(row, column).data().toString(); }
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    // Key by key to where the focus is, as a keyboard types (a cell's editor takes over after the
    // first key).
    static void type(const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
    }

    TestEnvironment env;
    Drug amoxil;
    Drug zinnat;
    std::unique_ptr<MyApp> window;
};

} // namespace

class BuyingScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppTheme::lightTheme(); }
    void init() { MessageBar::clearLast(); }

    void suggestionsBecomeAnOrderThatIsReceived()
    {
        Fixture f;
        QTRY_VERIFY(f.page() && f.page()->reorderTab()->hasDelivery() && f.suggestions()->rowCount() == 2);
        const int amoxil = f.rowOf("Amoxil");
        QCOMPARE(f.cell(amoxil, SuggestionModel::Supplier), QString("Acme Supplies"));
        QCOMPARE(f.cell(amoxil, SuggestionModel::PerMonth), QString("30"));
        QCOMPARE(f.cell(amoxil, SuggestionModel::Quantity), QString("40"));
        QVERIFY(f.page()->reorderTab()->totalsText().startsWith("2 of 2 drugs to order from 1 suppliers"));

        // Typed over: Zinnat left out, Amoxil in packs of 24 (two packs), then 50 units.
        QTableView* table = f.page()->reorderTab()->table();
        QVERIFY(f.suggestions()->setData(f.suggestions()->index(f.rowOf("Zinnat"), SuggestionModel::Order),
                                         Qt::Unchecked, Qt::CheckStateRole));
        table->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), table);
        table->setCurrentIndex(f.suggestions()->index(amoxil, SuggestionModel::Pack));
        f.type("24");
        f.press(Qt::Key_Return); // the delegate commits on the next turn of the event loop
        QTRY_COMPARE(f.cell(amoxil, SuggestionModel::Quantity), QString("48"));
        table->setCurrentIndex(f.suggestions()->index(amoxil, SuggestionModel::Quantity));
        f.type("50");
        f.press(Qt::Key_Return);
        QTRY_COMPARE(f.cell(amoxil, SuggestionModel::Quantity), QString("50"));
        QVERIFY(f.page()->reorderTab()->totalsText().startsWith("1 of 2 drugs to order from 1 suppliers"));

        // Ctrl+Enter makes the draft; the orders show it; Amoxil is on order and no longer suggested.
        table->setFocus();
        f.press(Qt::Key_Return, Qt::ControlModifier);
        OrdersTab* orders = f.page()->ordersTab();
        QTRY_COMPARE(f.page()->tabs()->currentWidget(), orders);
        QTRY_COMPARE(orders->orders().size(), 1);
        const qint64 orderId = orders->orders()[0].id;
        QVERIFY2(orders->detailText().startsWith(Buying::orderNumber(orderId) + " · Acme Supplies · Draft"),
                 qPrintable(orders->detailText()));
        QCOMPARE(orders->linesModel()->lines().size(), 1);
        QCOMPARE(orders->linesModel()->lines()[0].quantity, 50);
        QCOMPARE(orders->linesModel()->lines()[0].packSize, 24);
        QTRY_COMPARE(f.suggestions()->rowCount(), 1);
        QCOMPARE(f.suggestions()->lines()[0].suggestion.drugName, QString("Zinnat"));

        // Copied as a message, then marked as sent.
        orders->copyButton()->click();
        QVERIFY(QGuiApplication::clipboard()->text().contains("1. Amoxil: 3 packs of 24 (50 units)"));
        orders->sentButton()->click();
        QTRY_VERIFY(orders->detailText().contains(" · Sent · "));
        QVERIFY(!orders->sentButton()->isEnabled());

        // The inventory tells what is on order under the stock.
        f.window->navigator()->replace(Routes::inventory);
        QTRY_VERIFY(f.inventoryModel() && f.inventoryModel()->rowOfDrug(f.amoxil.id) >= 0);
        auto onOrderUnder = [&f](const Drug& drug) {
            DrugTableModel* model = f.inventoryModel();
            return model->index(model->rowOfDrug(drug.id), DrugTableModel::Quantity)
                .data(DrugTableModel::SecondLineRole)
                .toString();
        };
        QTRY_COMPARE(onOrderUnder(f.amoxil), QString("50 on order"));
        QCOMPARE(onOrderUnder(f.zinnat), QString());

        // Received on the deliveries screen: the order's line to confirm with its batch.
        f.window->navigator()->replace(Routes::buying);
        QTRY_VERIFY(f.page());
        f.page()->tabs()->setCurrentWidget(f.page()->ordersTab());
        orders = f.page()->ordersTab();
        QTRY_COMPARE(orders->orders().size(), 1);
        orders->receiveButton()->click();
        QTRY_VERIFY(f.deliveries() && f.deliveries()->linesModel()->rowCount() == 1);
        DeliveriesPage* delivery = f.deliveries();
        QCOMPARE(delivery->orderField()->currentData().toLongLong(), orderId);
        QCOMPARE(delivery->supplierField()->currentText(), QString("Acme Supplies"));
        QVERIFY(delivery->linesModel()->entries()[0].toConfirm);
        delivery->referenceField()->setText("DN-5");
        delivery->receiveButton()->click();
        QVERIFY(MessageBar::lastText().startsWith("Confirm the 1 order line still to confirm"));
        // The lines to confirm have the keyboard, on the first of them.
        QTRY_COMPARE(QApplication::focusWidget(), delivery->linesTable());
        QCOMPARE(delivery->linesTable()->currentIndex().row(), 0);
        // An order chosen in the list by the arrows keeps the focus there.
        delivery->orderField()->setFocus();
        f.press(Qt::Key_Up);   // "None"
        f.press(Qt::Key_Down); // the order again, its lines filled in anew
        QCOMPARE(QApplication::focusWidget(), delivery->orderField());
        QCOMPARE(delivery->orderField()->currentData().toLongLong(), orderId);
        QCOMPARE(delivery->linesModel()->rowCount(), 1);
        delivery->linesTable()->setFocus();
        f.press(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), delivery->lineEditor()->batchNumberField());
        QCOMPARE(delivery->lineEditor()->quantityField()->text(), QString("50"));
        QCOMPARE(delivery->lineEditor()->chosenText(), QString("Amoxil · 50 on order"));
        f.type("AMX-77");
        f.press(Qt::Key_Return);
        f.type(Clock::today().addYears(2).toString("dd/MM/yyyy"));
        f.press(Qt::Key_Return);
        QVERIFY(!delivery->linesModel()->entries()[0].toConfirm);
        delivery->invoiceNumberField()->setText("INV-900");
        delivery->receiveButton()->click();
        QTRY_COMPARE(f.env.scalar("SELECT status FROM purchase_orders WHERE id = ?", {orderId}).toString(),
                     OrderStatus::received);
        QCOMPARE(f.env.scalar("SELECT SUM(quantity) FROM drugs WHERE name = 'Amoxil'").toLongLong(), 70);
        QCOMPARE(
            f.env.scalar("SELECT amount FROM supplier_invoices WHERE invoice_number = 'INV-900'").toDouble(),
            50 * 1200.0);
        f.window->navigator()->replace(Routes::inventory);
        QTRY_VERIFY(f.inventoryModel() && f.inventoryModel()->rowOfDrug(f.amoxil.id) >= 0);
        QTRY_COMPARE(onOrderUnder(f.amoxil), QString());
    }

    void whatIsOwedIsPaid()
    {
        Fixture f;
        f.env.exec(
            "INSERT INTO supplier_invoices (supplier_id, invoice_number, amount, invoice_date, due_date) "
            "VALUES (1, 'A-1', 90000, ?, ?)",
            {Clock::now().addDays(-50), Clock::now().addDays(-20)});
        f.page()->tabs()->setCurrentWidget(f.page()->payablesTab());
        PayablesTab* payables = f.page()->payablesTab();
        QTRY_COMPARE(payables->invoices().size(), 1);
        QCOMPARE(payables->summaryText(), QString("UGX 90,000 owed on 1 invoice, UGX 90,000 of it past due"));
        payables->invoicesTable()->setCurrentIndex(payables->invoicesTable()->model()->index(0, 0));
        payables->paymentButton()->click();
        auto* dialog = f.window->findChild<PaymentDialog*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->amountField()->text(), QString("90,000"));
        dialog->amountField()->setText("100,000");
        dialog->confirmButton()->click();
        QTRY_COMPARE(dialog->errorText(), QString("Only UGX 90,000 is owed on invoice A-1"));
        dialog->amountField()->setText("40,000");
        dialog->confirmButton()->click();
        QTRY_COMPARE(payables->summaryText(),
                     QString("UGX 50,000 owed on 1 invoice, UGX 50,000 of it past due"));
    }

    void nearExpiryGoesBackAndIsCredited()
    {
        Fixture f;
        const Drug soon = DrugFixtures::addDrug(
            f.env, {.name = "Cipro", .quantity = 12, .expiry = Clock::now().addDays(20), .buyingPrice = 300});
        f.page()->tabs()->setCurrentWidget(f.page()->returnsTab());
        ReturnsTab* returns = f.page()->returnsTab();
        QTRY_COMPARE(returns->batches().size(), 1);
        QCOMPARE(returns->batches()[0].drugName, QString("Cipro"));
        returns->batchesTable()->selectRow(0);
        returns->returnButton()->click();
        auto* dialog = f.window->findChild<ReturnDialog*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->supplierField()->currentText(), QString("Acme Supplies"));
        dialog->quantityFields()[0]->setText("5");
        dialog->confirmButton()->click();
        QTRY_COMPARE(returns->returns().size(), 1);
        QCOMPARE(f.env.scalar("SELECT quantity FROM drugs WHERE id = ?", {soon.id}).toLongLong(), 7);
        // The note went to the print preview.
        QTRY_COMPARE(f.env.printer().jobs.size(), 1);
        QCOMPARE(f.env.printer().jobs[0].name, Buying::returnNumber(returns->returns()[0].id));
        QVERIFY(Readers::pdfText(f.env.printer().jobs[0].pdf).contains("RETURN TO SUPPLIER"));

        returns->returnsTable()->setCurrentIndex(returns->returnsTable()->model()->index(0, 0));
        returns->creditButton()->click();
        auto* credit = f.window->findChild<CreditDialog*>();
        QVERIFY(credit);
        QCOMPARE(credit->amountField()->text(), QString("1,500"));
        credit->numberField()->setText("CN-77");
        credit->confirmButton()->click();
        QTRY_COMPARE(returns->returns()[0].status, ReturnStatus::credited);
    }

    // Every control is named as a screen reader reads it: its label or its tooltip.
    void controlsAreNamed()
    {
        Fixture f;
        QTRY_VERIFY(f.page());
        for (int tab = 0; tab < f.page()->tabs()->count(); ++tab) {
            f.page()->tabs()->setCurrentIndex(tab);
            for (QWidget* w : f.page()->tabs()->currentWidget()->findChildren<QWidget*>()) {
                if (!w->isVisible() || !(qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                                         qobject_cast<QLineEdit*>(w) || qobject_cast<QTableView*>(w)))
                    continue;
                QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
                if (auto* button = qobject_cast<QAbstractButton*>(w); button && !button->text().isEmpty())
                    QCOMPARE(button->accessibleName(), button->text());
            }
        }
    }
};

QTEST_MAIN(BuyingScreenTest)
#include "buying_screen_test.moc"
