// The point of sale, driven as a cashier drives it: search, cart, checkout, sale, receipt.
#include "database/database_error.h"
#include "database/sales_history_queries.h"
#include "documents/stored_receipts.h"
#include "services/auth_service.h"
#include "services/company_logo.h"
#include "services/receipt_printer.h"
#include "services/settings_service.h"
#include "services/unprinted_receipts.h"
#include "support/document_readers.h"
#include "support/test_environment.h"
#include "support/worker_gate.h"
#include "util/clock.h"
#include "util/formatting.h"
#include "views/navigator.h"
#include "views/reports/period_chip.h"
#include "views/routes.h"
#include "views/sales/cart_line_tile.h"
#include "views/sales/checkout_panel.h"
#include "views/sales/drug_search_model.h"
#include "views/sales/sale_details_panel.h"
#include "views/sales/sale_history_model.h"
#include "views/sales/sales_history_dialog.h"
#include "views/sales/sales_screen.h"
#include "views/sales/tile_delegate.h"
#include "widgets/access_denied_page.h"
#include "widgets/confirm_dialog.h"
#include "widgets/elided_label.h"
#include "widgets/message_bar.h"
#include "widgets/screen_scaffold.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Default expiry for addDrug(), in seconds since the epoch. It keeps drugs unexpired in tests that
// are not about expiry, so no warning about an expired batch takes the place of the message those
// tests compare.
const qint64 farFuture = 1900000000; // 2030

// Writes the row by plain SQL, so a test can set up stock that is zero or negative. The batch
// number is built from the first three letters of the name: "Vitamin C" gets VIT-B1, which
// keyboardAndScanner() expects in its warning. The name is bound twice, once for itself and once
// behind 'Generic '. Without a barcode a null QVariant is bound.
qint64 addDrug(TestEnvironment& env, const QString& name, qint64 stock, double price,
               const QVariant& barcode = QVariant(), qint64 expiry = farFuture)
{
    env.exec("INSERT INTO drugs (name, generic_name, category_id, batch_number, buying_price, selling_price, "
             "quantity, "
             "expiry_date, supplier, barcode) VALUES (?, 'Generic ' || ?, 1, ?, ?, ?, ?, ?, 'Acme', ?)",
             {name, name, QString(name.left(3).toUpper() + QStringLiteral("-B1")), price / 2, price, stock,
              expiry, barcode});
    // The highest id is taken to be that of the row just inserted, so nothing else may add drugs
    // between the two statements.
    return env.scalar("SELECT MAX(id) FROM drugs").toLongLong();
}

// The tests take a tile's index as the index of its cart line. They call this again after a change
// to the cart instead of keeping old pointers, so that they do not depend on a tile outliving the
// change.
QList<CartLineTile*> tiles(SalesScreen* screen)
{
    return screen->findChildren<CartLineTile*>();
}

QString text(QLabel* label)
{
    return label->text();
}

} // namespace

// Each test slot runs between init() and cleanup(), which give it its own environment with a
// signed-in cashier. A test first puts its drugs in the database, then calls open(), which shows
// the sales screen in a Navigator and waits for the drugs to reach the search. It then works the
// widgets and checks three places: the cart and labels on the screen, the rows in the database,
// and the jobs the environment's printer collected. Storing and printing finish later than the
// click that starts them, hence the QTRY_ macros.
class SalesScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The clock and the last message are static state that outlives a test. Without these two
        // resets a fixed time or an old message could leak into the next test, and checks that no
        // message was shown would fail.
        Clock::setFixed(std::nullopt);
        MessageBar::clearLast();
        m_env = std::make_unique<TestEnvironment>();
        m_env->seed();
        m_env->signInAs(QStringLiteral("cashier"));
    }
    void cleanup()
    {
        // The navigator goes first because its screen works on the environment's database, printer
        // and session; destroying the environment under a living screen would leave it with
        // dangling references.
        m_nav.reset();
        m_env.reset();
        Clock::setFixed(std::nullopt);
    }

    void searchListsMatchesAndAddClearsTheSearch()
    {
        // "para" has to find three of these four: Paracetamol by its name, Amoxicillin by the
        // barcode PARA-777 and Ibuprofen by the barcode IBUPARA. Cetirizine matches in neither and
        // must stay out.
        addDrug(*m_env, "Paracetamol", 40, 500);
        addDrug(*m_env, "Amoxicillin", 0, 800, "PARA-777");
        addDrug(*m_env, "Ibuprofen", -2, 300, "IBUPARA");
        addDrug(*m_env, "Cetirizine", 9, 200);
        SalesScreen* screen = open();
        CheckoutPanel* checkout = screen->checkoutPanel();
        // With an empty cart there is nothing to sell or to preview, so both buttons start
        // disabled; they are checked again once the cart has lines.
        QVERIFY(!checkout->completeButton()->isEnabled());
        QVERIFY(!checkout->printButton()->isEnabled());
        QCOMPARE(resultsBox(screen)->isVisible(), false);

        type(screen, "pArA");
        QVERIFY(resultsBox(screen)->isVisible());
        // The mixed case of the typed text must not matter. The expected order is the one the
        // drugs were inserted in, not the alphabetical one.
        QCOMPARE(shownNames(screen), (QStringList{"Paracetamol", "Amoxicillin", "Ibuprofen"}));
        // Out of stock and negative stock: listed, but their add buttons do nothing.
        clickAdd(screen, 1);
        clickAdd(screen, 2);
        QVERIFY(screen->cart().isEmpty());

        type(screen, "Generic Cetirizine"); // the generic name is not searched
        QCOMPARE(screen->searchModel()->rowCount(), 0);
        // A search without a match keeps the results box and turns its stack to a page of its own,
        // so the test checks which page is current and not only that the model is empty.
        auto* pages = resultsBox(screen)->findChild<QStackedWidget*>();
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("noDrugsFound"));
        QCOMPARE(qobject_cast<QLabel*>(pages->currentWidget())->text(), QStringLiteral("No drugs found"));

        // An add clears the search and hides the box, so the text has to be typed again before
        // each further add.
        type(screen, "para");
        clickAdd(screen, 0);
        QCOMPARE(screen->searchField()->text(), QString());
        QVERIFY(!resultsBox(screen)->isVisible());
        type(screen, "para");
        clickAdd(screen, 0);
        type(screen, "ceti");
        clickAdd(screen, 0);
        // Three adds make two lines, because the second Paracetamol joins the first: 2 x 500 =
        // 1,000. With one Cetirizine at 200 the subtotal checked below is 1,200.
        QCOMPARE(screen->cart().size(), 2);
        QCOMPARE(screen->cart().items()[0].quantity, 2);
        QCOMPARE(screen->cart().items()[0].totalPrice, 1000.0);
        // The heading counts lines, not units.
        QCOMPARE(text(screen->findChild<QLabel*>("cartHeading")), QStringLiteral("Cart Items (2)"));
        QVERIFY(checkout->completeButton()->isEnabled());
        QVERIFY(checkout->printButton()->isEnabled());
        QCOMPARE(text(checkout->subtotalAmount()), QStringLiteral("UGX 1,200"));
    }

    void addingAtTheStockLimitIsRefused()
    {
        addDrug(*m_env, "Salbutamol", 3, 12500);
        SalesScreen* screen = open();
        for (int i = 0; i < 3; ++i) {
            type(screen, "salb");
            clickAdd(screen, 0);
        }
        // No message so far proves that the first three adds, up to the full stock of 3, were all
        // accepted. The refusal checked next can then only come from the fourth.
        QCOMPARE(MessageBar::lastText(), QString());
        type(screen, "salb");
        clickAdd(screen, 0);
        // The refused add leaves the line at 3 and does not drop it or lower it.
        QCOMPARE(screen->cart().items()[0].quantity, 3);
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Not enough stock available"));
    }

    void cartLineControls()
    {
        // A stock of 2 puts the limit one press of plus away: the line starts at 1, and at 2 the
        // button must be disabled.
        addDrug(*m_env, "Amlodipine", 2, 350);
        addDrug(*m_env, "Losartan", 50, 600);
        SalesScreen* screen = open();
        addByName(screen, "Amlo");
        addByName(screen, "Losa");
        QCOMPARE(tiles(screen).size(), 2);

        // Plus until the stock the drug had when the line was made; then it is disabled.
        CartLineTile* first = tiles(screen)[0];
        QVERIFY(first->plusButton()->isEnabled());
        first->plusButton()->click();
        QCOMPARE(screen->cart().items()[0].quantity, 2);
        // Fetched again, since the earlier pointer may no longer be the tile that shows this line
        // after the quantity changed.
        first = tiles(screen)[0];
        QCOMPARE(first->quantityField()->text(), QStringLiteral("2"));
        QVERIFY(!first->plusButton()->isEnabled());
        QCOMPARE(first->findChild<ElidedLabel*>("cartLinePrices")->fullText(),
                 QStringLiteral("Unit Price: UGX 350 | Total: UGX 700"));

        // Minus at 1 removes the line; delete removes the other.
        tiles(screen)[1]->minusButton()->click();
        QCOMPARE(screen->cart().size(), 1);
        QCOMPARE(screen->cart().items()[0].drugName, QStringLiteral("Amlodipine"));
        // This line stands at 2, so minus only lowers it to 1. The Losartan line above stood at 1,
        // where the same button took the line away.
        tiles(screen)[0]->minusButton()->click();
        QCOMPARE(screen->cart().items()[0].quantity, 1);
        tiles(screen)[0]->deleteButton()->click();
        QVERIFY(screen->cart().isEmpty());
        // An empty cart has to show in every place at once: no tiles, a heading that counts 0, no
        // button to clear the cart, and no way to complete a sale.
        QVERIFY(tiles(screen).isEmpty());
        QCOMPARE(text(screen->findChild<QLabel*>("cartHeading")), QStringLiteral("Cart Items (0)"));
        QVERIFY(!screen->findChild<QPushButton*>("clearCartButton")->isVisible());
        QVERIFY(!screen->checkoutPanel()->completeButton()->isEnabled());
    }

    // Each row gives the text typed as discount and the two amounts then shown beside a subtotal
    // of 10,000. The total is the plain difference, for example 10,000 - 12.5 = 9,987.5, and may
    // fall below zero while the cashier is typing. Text that is no number counts as 0 here;
    // whether a discount is acceptable is decided when the sale is completed, which refusals()
    // covers.
    void totals_data()
    {
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("discountShown");
        QTest::addColumn<QString>("totalShown");
        QTest::newRow("none") << "0"
                              << "UGX 0"
                              << "UGX 10,000";
        QTest::newRow("500") << "500"
                             << "UGX 500"
                             << "UGX 9,500";
        QTest::newRow("12.5") << "12.5"
                              << "UGX 12.5"
                              << "UGX 9,987.5";
        // Shown as typed until "Complete Sale" refuses it.
        QTest::newRow("above the subtotal") << "12000"
                                            << "UGX 12,000"
                                            << "UGX -2,000";
        // A comma that sets off three digits is read as grouping, so this is one thousand. Compare
        // "12,00" in refusals_data(), which is turned down as unreadable.
        QTest::newRow("thousands separator") << "1,000"
                                             << "UGX 1,000"
                                             << "UGX 9,000";
        QTest::newRow("letters") << "abc"
                                 << "UGX 0"
                                 << "UGX 10,000";
        QTest::newRow("empty") << ""
                               << "UGX 0"
                               << "UGX 10,000";
    }
    void totals()
    {
        QFETCH(QString, discount);
        QFETCH(QString, discountShown);
        QFETCH(QString, totalShown);
        addDrug(*m_env, "Insulin", 5, 10000);
        SalesScreen* screen = open();
        addByName(screen, "Insu");
        CheckoutPanel* checkout = screen->checkoutPanel();
        // Selecting everything first makes the typed keys replace what the field holds instead of
        // being added to it. Real key presses are used so that the field is edited as a cashier
        // would edit it.
        QTest::keyClick(checkout->discountField(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(checkout->discountField(), discount);
        // Typing an empty string sends no keys at all, so the "empty" row would otherwise be
        // tested with the field's old text still in place.
        if (discount.isEmpty())
            checkout->discountField()->clear();
        QCOMPARE(text(checkout->subtotalAmount()), QStringLiteral("UGX 10,000"));
        QCOMPARE(text(checkout->discountAmount()), discountShown);
        QCOMPARE(text(checkout->totalAmount()), totalShown);
    }

    // Three ways to empty the counter that must behave alike. The value is the object name of the
    // button to click, except for "F4", which is sent as a key.
    void clearingResetsTheCheckoutButKeepsTheSearch_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("New Sale") << "newSaleButton";
        QTest::newRow("Clear Cart") << "clearCartButton";
        QTest::newRow("F4") << "F4";
    }
    void clearingResetsTheCheckoutButKeepsTheSearch()
    {
        QFETCH(QString, how);
        addDrug(*m_env, "Omeprazole", 5, 600);
        SalesScreen* screen = open();
        addByName(screen, "Omep");
        CheckoutPanel* checkout = screen->checkoutPanel();
        // Every entry is moved off its default, payment method included, so that the comparison
        // with a fresh CheckoutEntries below can tell a full reset from a partial one.
        checkout->customerNameField()->setText(QStringLiteral("Jane"));
        checkout->customerPhoneField()->setText(QStringLiteral("0700 000000"));
        checkout->discountField()->setText(QStringLiteral("100"));
        checkout->paymentButton(QStringLiteral("Card"))->click();
        screen->searchField()->setText(QStringLiteral("zzz"));

        // Starts the clearing by the way under test and returns the question it raised, or null if
        // none appeared. The dialog is looked up from the window, not from the screen.
        auto ask = [&] {
            if (how == QLatin1String("F4"))
                QTest::keyClick(screen->searchField(), Qt::Key_F4);
            else
                screen->findChild<QPushButton*>(how)->click();
            return screen->window()->findChild<ConfirmDialog*>();
        };
        // A cart with lines is emptied only once the cashier confirms.
        ConfirmDialog* question = ask();
        QVERIFY(question);
        // Escape declines, and the cart must keep its line.
        QTest::keyClick(question, Qt::Key_Escape);
        // The first dialog has to be gone before asking again; otherwise ask() could return the
        // old one and the second question would go unchecked.
        QTRY_VERIFY(!screen->window()->findChild<ConfirmDialog*>());
        QCOMPARE(screen->cart().size(), 1);
        question = ask();
        QVERIFY(question);
        // Return is sent to whatever has the focus, not to the dialog itself. This also checks
        // that an opened question puts the focus where Return confirms it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

        QVERIFY(screen->cart().isEmpty());
        QCOMPARE(checkout->entries(), CheckoutEntries{});
        QCOMPARE(checkout->discountField()->text(), QStringLiteral("0"));
        QVERIFY(checkout->paymentButton(QStringLiteral("Cash"))->isChecked());
        QCOMPARE(text(checkout->totalAmount()), QStringLiteral("UGX 0"));
        // The search text is not part of the checkout, so it survives the clearing, and the focus
        // returns to its field for the next drug.
        QCOMPARE(screen->searchField()->text(), QStringLiteral("zzz"));
        QTRY_COMPARE(QApplication::focusWidget(), screen->searchField());
    }

    void pricesAreFrozenWhenTheLineIsMade()
    {
        const qint64 id = addDrug(*m_env, "Cipro", 8, 1500);
        SalesScreen* screen = open();
        addByName(screen, "Cipr");
        DrugsCompanion edit;
        // Only the selling price is set in the companion; the drug keeps its name, so the search
        // below still finds it.
        edit.sellingPrice = 2000.0;
        QVERIFY(TestEnvironment::wait(m_env->db().updateDrug(edit, id)));
        type(screen, "cipr");
        // Waiting for the new price in the results makes sure the screen has heard of the change.
        // Without it, the unchanged cart price would prove nothing.
        QTRY_COMPARE(screen->searchModel()->index(0).data(DrugSearchModel::PriceRole).toString(),
                     QStringLiteral("UGX 2000.0"));
        QCOMPARE(screen->cart().items()[0].unitPrice, 1500.0);
        clickAdd(screen, 0);
        // The second unit joins the existing line at that line's own price: 2 x 1,500 = 3,000,
        // although the search already offers the drug at 2,000.
        QCOMPARE(screen->cart().items()[0].quantity, 2);
        QCOMPARE(screen->cart().items()[0].totalPrice, 3000.0);
    }

    // Sale of drug A x 2 (stock 10) and B x 1 (stock 1), paid by mobile money.
    void aCompletedSaleIsStoredExactlyAndClearedAfterTheReceipt()
    {
        const qint64 a = addDrug(*m_env, "Amoxil", 10, 1000);
        const qint64 b = addDrug(*m_env, "Bactrim", 1, 500);
        // The id is needed for the expected rows below, as both the sale and its stock movements
        // record who sold.
        const qint64 cashier = TestEnvironment::wait(m_env->db().getUserByUsername("cashier"))->id;
        SalesScreen* screen = open();
        addByName(screen, "Amox");
        addByName(screen, "Amox");
        addByName(screen, "Bact");
        CheckoutPanel* checkout = screen->checkoutPanel();
        checkout->paymentButton(QStringLiteral("Mobile Money"))->click();
        // Holds the receipt job open, which gives the test a stretch of time between the storing
        // of the sale and the end of its receipt. closeAll() further down ends it.
        m_env->printer().holdOpen = true;

        checkout->completeButton()->click();
        checkout->completeButton()->click(); // while recording: ignored
        QTRY_VERIFY(m_env->printer().jobs.size() == 1);
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Sale completed successfully!"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Success);
        // While the receipt is open the cart stays, and a further press stores nothing.
        QCOMPARE(screen->cart().size(), 2);
        // F9 completes a sale from the keyboard, so it has to be ignored during the open receipt
        // just as the button is.
        QTest::keyClick(screen->searchField(), Qt::Key_F9);
        // The count is taken only after pending work has settled, so that a second sale started by
        // mistake would show up in it.
        settle(*m_env);
        QCOMPARE(m_env->count("sales"), 1);

        const qint64 saleId = m_env->scalar("SELECT id FROM sales").toLongLong();
        const QString receipt = m_env->scalar("SELECT receipt_number FROM sales").toString();
        QCOMPARE(m_env->printer().jobs[0].name, QStringLiteral("Receipt_") + receipt);
        // The number is RCP followed by exactly 13 digits.
        QVERIFY(QRegularExpression(QStringLiteral("^RCP\\d{13}$")).match(receipt).hasMatch());
        // The row is compared as one string. The total is 2 x 1,000 + 1 x 500 = 2,500, with no
        // discount. COALESCE is needed because joining a NULL with || makes the whole result NULL;
        // it also shows that customer fields left blank are stored as NULL and not as empty text.
        QCOMPARE(
            m_env
                ->scalar(
                    "SELECT total_amount || '|' || discount || '|' || final_amount || '|' || payment_method "
                    "|| '|' || COALESCE(customer_name, 'null') || '|' || COALESCE(customer_phone, 'null') || "
                    "'|' "
                    "|| cashier_id FROM sales")
                .toString(),
            QStringLiteral("2500.0|0.0|2500.0|Mobile Money|null|null|%1").arg(cashier));
        QCOMPARE(m_env->count("sale_items"), 2);
        QCOMPARE(m_env->scalar("SELECT quantity FROM drugs WHERE id = ?", {a}).toLongLong(), 8);
        QCOMPARE(m_env->scalar("SELECT quantity FROM drugs WHERE id = ?", {b}).toLongLong(), 0);
        // One movement per cart line, in cart order: 2 of the first drug take it from 10 to 8, 1
        // of the second from 1 to 0. The quantity is stored as a positive number and the direction
        // is in the type OUT. The inner query fixes the order in which the rows are joined.
        QCOMPARE(
            m_env
                ->scalar("SELECT GROUP_CONCAT(drug_id || ':' || movement_type || ':' || quantity || ':' || "
                         "previous_stock || ':' || new_stock || ':' || reason || ':' || user_id, ' ') "
                         "FROM (SELECT * FROM stock_movements ORDER BY id)")
                .toString(),
            QStringLiteral("%1:OUT:2:10:8:Sale #%3:%4 %2:OUT:1:1:0:Sale #%3:%4")
                .arg(a)
                .arg(b)
                .arg(saleId)
                .arg(cashier));

        // Only the end of the receipt job empties the cart and resets the checkout, and from then
        // on the screen takes a new sale.
        m_env->printer().closeAll();
        QTRY_VERIFY(screen->cart().isEmpty());
        QCOMPARE(screen->checkoutPanel()->entries(), CheckoutEntries{});
        QVERIFY(!screen->isRecording());
        // The search results already show the lowered stock.
        type(screen, "bact");
        // Bactrim was sold down to 0, so its row is still listed but can no longer be added.
        QTRY_COMPARE(screen->searchModel()->index(0).data(DrugSearchModel::CanAddRole).toBool(), false);
    }

    // Each row is a sale that must be turned down before anything is stored. An empty cart is a
    // plain notice, while a bad discount is an error.
    void refusals_data()
    {
        QTest::addColumn<bool>("withLine");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("kind");
        QTest::newRow("empty cart") << false << "0"
                                    << "Cart is empty" << int(MessageBar::Kind::Default);
        QTest::newRow("negative discount") << true << "-100"
                                           << "Discount cannot be negative" << int(MessageBar::Kind::Error);
        // One hundredth above the subtotal of 10,000 is already too much.
        QTest::newRow("discount above subtotal")
            << true << "10000.01"
            << "Discount cannot be more than the subtotal (UGX 10,000)" << int(MessageBar::Kind::Error);
        // Once counted silently as no discount; now the sale waits for a figure that can be read.
        QTest::newRow("unreadable discount") << true << "12,00"
                                             << "Enter a number, e.g. 12500" << int(MessageBar::Kind::Error);
    }
    void refusals()
    {
        QFETCH(bool, withLine);
        QFETCH(QString, discount);
        QFETCH(QString, message);
        QFETCH(int, kind);
        addDrug(*m_env, "Insulin", 5, 10000);
        SalesScreen* screen = open();
        if (withLine)
            addByName(screen, "Insu");
        screen->checkoutPanel()->discountField()->setText(discount);
        // The key is used because the complete button is disabled on an empty cart, and a click
        // there would never reach the check that raises "Cart is empty".
        QTest::keyClick(screen->searchField(), Qt::Key_F9);
        QCOMPARE(MessageBar::lastText(), message);
        QCOMPARE(int(MessageBar::lastKind()), kind);
        settle(*m_env);
        QCOMPARE(m_env->count("sales"), 0);
        QVERIFY(m_env->printer().jobs.isEmpty());
        // The refused text stays as typed, so the cashier can correct it instead of entering it
        // anew.
        QCOMPARE(screen->checkoutPanel()->discountField()->text(), discount);
        QCOMPARE(screen->cart().size(), withLine ? 1 : 0);
        // withLine also serves as the expected error mark: in these rows, a cart with a line goes
        // together with a bad discount. A new row with a line and a valid discount would need a
        // column of its own for this.
        QCOMPARE(screen->checkoutPanel()->discountField()->property("error").toBool(), withLine);
        // Mending the discount takes the red mark away.
        screen->checkoutPanel()->discountField()->setText(QStringLiteral("0"));
        QCOMPARE(screen->checkoutPanel()->discountField()->property("error").toBool(), false);
    }

    // A sale the store refuses leaves the counter as it was, for the cashier to mend and sell again.
    void aFailingSaleKeepsTheCart_data()
    {
        QTest::addColumn<QString>("sql"); // run once the line is in the cart
        QTest::addColumn<QString>("message");
        QTest::addColumn<qint64>("stock");
        // The trigger lets the sale begin and aborts it at its first stock movement, so anything
        // written before that point has to be rolled back.
        QTest::newRow("store fault") << "CREATE TRIGGER refuse BEFORE INSERT ON stock_movements BEGIN SELECT "
                                        "RAISE(ABORT, 'disk on fire'); END"
                                     << "Error processing sale: disk on fire" << qint64(10);
        // Sold meanwhile at another till: said plainly, without the prefix of a fault.
        QTest::newRow("sold out meanwhile") << "UPDATE drugs SET quantity = 1"
                                            << "Not enough stock for Amoxil (1 left)" << qint64(1);
    }
    void aFailingSaleKeepsTheCart()
    {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        QFETCH(qint64, stock);
        addDrug(*m_env, "Amoxil", 10, 1000);
        SalesScreen* screen = open();
        addByName(screen, "Amox");
        addByName(screen, "Amox");
        // Run only after both adds. With the stock already at 1, the second add would be refused
        // and the cart would never hold the 2 units that the sale then fails on.
        m_env->exec(sql);
        screen->checkoutPanel()->customerNameField()->setText(QStringLiteral("Jane"));
        screen->checkoutPanel()->completeButton()->click();
        QTRY_COMPARE(MessageBar::lastText(), message);
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);
        // No rows in any of the three tables and an untouched stock show that a sale is stored as
        // a whole or not at all.
        QCOMPARE(m_env->count("sales"), 0);
        QCOMPARE(m_env->count("sale_items"), 0);
        QCOMPARE(m_env->count("stock_movements"), 0);
        QCOMPARE(m_env->scalar("SELECT quantity FROM drugs").toLongLong(), stock);
        QVERIFY(m_env->printer().jobs.isEmpty());
        // The cart is one line of 2 units, and it stays together with the customer's name, so the
        // sale can be tried again without entering anything twice.
        QCOMPARE(screen->cart().size(), 1);
        QCOMPARE(screen->cart().items().first().quantity, 2);
        QCOMPARE(screen->checkoutPanel()->customerNameField()->text(), QStringLiteral("Jane"));
        QVERIFY(!screen->isRecording());
    }

    // A receipt that fails to print never leaves the stored sale's cart behind to be stored again.
    void aFailingReceiptStillFinishesTheStoredSale()
    {
        addDrug(*m_env, "Amoxil", 10, 1000);
        SalesScreen* screen = open();
        addByName(screen, "Amox");
        // Makes the next print job fail. By then the sale is already stored, so the screen must
        // finish it as sold and only report the receipt.
        m_env->printer().failNext(QStringLiteral("Printer jammed"));
        screen->checkoutPanel()->completeButton()->click();
        // Named by its receipt's number, which the history finds it by.
        QTRY_VERIFY(m_env->count("sales") == 1);
        const QString number = m_env->scalar("SELECT receipt_number FROM sales").toString();
        QTRY_COMPARE(
            MessageBar::lastText(),
            QStringLiteral(
                "Receipt #%1 stored, but it did not print: Printer jammed. Reprint from Sales History.")
                .arg(number));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);
        QVERIFY(screen->cart().isEmpty());
        QVERIFY(!screen->isRecording());
        // With the cart emptied, another press has nothing to sell: one sale remains and the stock
        // has gone from 10 to 9 only once.
        screen->checkoutPanel()->completeButton()->click();
        QCOMPARE(m_env->count("sales"), 1);
        QCOMPARE(m_env->scalar("SELECT quantity FROM drugs").toLongLong(), 9);
    }

    // A receipt that reached its queue and then did not print is told when its job ends, and
    // noted against the sale until a copy prints.
    void aReceiptThatDoesNotPrintIsNotedAgainstItsSale()
    {
        ReceiptSettings receipt = SettingsService::defaultReceipt();
        // Sends the receipt straight to the named printer, without the preview in which a cashier
        // would see it.
        receipt.printWithoutPreview = true;
        receipt.printerName = QStringLiteral("Counter Receipts");
        m_env->context().settings().save(SettingsService::defaultCompany(), SettingsService::defaultSystem(),
                                         receipt);
        addDrug(*m_env, "Amoxil", 10, 1000);
        SalesScreen* screen = open();
        addByName(screen, "Amox");
        const QString reason = QStringLiteral("The printer \"Counter Receipts\" is stopped: Cover open");
        // Unlike failNext() in the test above, this job is accepted first and fails afterwards, so
        // the reason arrives only with the end of the job.
        m_env->printer().failNextAfterQueueing(reason);
        screen->checkoutPanel()->completeButton()->click();
        // Waits for one word of the message because the full text contains the receipt number,
        // which can be read only once the sale is stored.
        QTRY_VERIFY(MessageBar::lastText().contains(QStringLiteral("Reprint")));
        const qint64 saleId = m_env->scalar("SELECT id FROM sales").toLongLong();
        const QString number = m_env->scalar("SELECT receipt_number FROM sales").toString();
        QCOMPARE(MessageBar::lastText(),
                 QStringLiteral("Receipt #%1 stored, but it did not print: %2. Reprint from Sales History.")
                     .arg(number, reason));
        QVERIFY(screen->cart().isEmpty());
        // The note is kept in the preferences under the receipt number, so a newly made
        // UnprintedReceipts finds it without any help from the sales screen.
        const std::optional<UnprintedReceipts::Note> note =
            UnprintedReceipts(m_env->preferences()).noteFor(number);
        QVERIFY(note);
        QCOMPARE(note->reason, reason);

        const std::optional<SaleDetails> details =
            TestEnvironment::wait(SalesHistoryQueries(m_env->db()).getDetails(saleId));
        SaleDetailsPanel panel(false);
        panel.showDetails(*details);
        // The panel is never shown in this test, so isVisible() would be false in either case.
        // isHidden() tells whether the note itself was hidden.
        QVERIFY(!panel.unprintedNote()->isHidden());
        QVERIFY(panel.unprintedNote()->text().contains(reason));

        // A copy that prints clears the note.
        TestEnvironment::wait(ReceiptPrinter::print(StoredReceipts::copyOf(*details, Clock::now())).finished);
        QVERIFY(!UnprintedReceipts(m_env->preferences()).noteFor(number));
        // The details are handed over again so that the panel looks up the note anew; the sale
        // itself has not changed.
        panel.showDetails(*details);
        QVERIFY(panel.unprintedNote()->isHidden());
    }

    // The preview's Print... proposes the receipt printer of the settings; one that has gone is
    // named at the first sale.
    void theReceiptPrinterIsProposedAndAGoneOneNamed()
    {
        ReceiptSettings receipt = SettingsService::defaultReceipt();
        receipt.printerName = QStringLiteral("Counter Receipts");
        m_env->context().settings().save(SettingsService::defaultCompany(), SettingsService::defaultSystem(),
                                         receipt);
        addDrug(*m_env, "Amoxil", 10, 1000);
        SalesScreen* screen = open();
        addByName(screen, "Amox");
        screen->checkoutPanel()->completeButton()->click();
        QTRY_COMPARE(m_env->printer().jobs.size(), 1);
        // The default receipt settings go through the preview, and the job carries the chosen
        // printer along as its proposal.
        QVERIFY(m_env->printer().jobs[0].previewed);
        QCOMPARE(m_env->printer().jobs[0].printer, QStringLiteral("Counter Receipts"));
        QTRY_VERIFY(screen->cart().isEmpty());
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Sale completed successfully!"));

        // From here on the chosen printer is missing from the list of printers. The screen is
        // opened anew so that the next sale is again the first one on it.
        m_env->printer().printers = {QStringLiteral("Office A4")};
        m_nav.reset();
        screen = open();
        // The first sale on the new screen ends with the warning, the second with the usual
        // message. Both are printed and clear the cart: one job exists from before, so the counts
        // to wait for are 2 and 3.
        for (int sale = 0; sale < 2; ++sale) {
            addByName(screen, "Amox");
            screen->checkoutPanel()->completeButton()->click();
            QTRY_COMPARE(m_env->printer().jobs.size(), 2 + sale);
            QTRY_VERIFY(screen->cart().isEmpty());
            QCOMPARE(MessageBar::lastText(),
                     sale == 0
                         ? QStringLiteral("The receipt printer \"Counter Receipts\" chosen in Settings no "
                                          "longer exists")
                         : QStringLiteral("Sale completed successfully!"));
        }
    }

    void aSaleFinishingAfterTheScreenWasLeftStaysStoredSilently()
    {
        addDrug(*m_env, "Amoxil", 10, 1000);
        SalesScreen* screen = open();
        addByName(screen, "Amox");
        // The worker is held so that the sale cannot finish before the cashier has left.
        WorkerGate gate(m_env->db());
        screen->checkoutPanel()->completeButton()->click();
        // Leaving replaces the sales screen while its sale is still waiting for the worker. The
        // sale must go through all the same, with the stock falling from 10 to 9.
        m_nav->replace(Routes::inventory);
        gate.release();
        QTRY_VERIFY(m_env->count("sales") == 1);
        settle(*m_env);
        // With the screen gone, no receipt is opened and no message appears over the inventory.
        QVERIFY(m_env->printer().jobs.isEmpty());
        QCOMPARE(MessageBar::lastText(), QString());
        QCOMPARE(m_env->scalar("SELECT quantity FROM drugs").toLongLong(), 9);
    }

    void previewReceipt()
    {
        addDrug(*m_env, "Paracetamol", 10, 1500);
        // The clock is fixed before the preview, because a preview has no stored sale and prints
        // the current time.
        Clock::setFixed(QDateTime(QDate(2025, 1, 14), QTime(10, 30)));
        SalesScreen* screen = open();
        for (int i = 0; i < 3; ++i)
            addByName(screen, "Para");
        screen->checkoutPanel()->printButton()->click();
        QTRY_COMPARE(m_env->printer().jobs.size(), 1);
        QCOMPARE(m_env->printer().jobs[0].name, QStringLiteral("Receipt_Preview"));
        // The text is read back from the PDF and must contain the strings in this order; missing
        // receives the one that was not found. Three units at 1,500 make 4,500. The item line
        // prints amounts as "UGX 1500.0", while the totals below group the thousands.
        const QString pdf = Readers::pdfText(m_env->printer().jobs[0].pdf);
        QString missing;
        QVERIFY2(Readers::inOrder(pdf,
                                  {"SALES RECEIPT", "Receipt #: PREVIEW", "Payment: Cash",
                                   "Date: 14/01/2025 10:30", "Served by: Kelmo Cashier", "Paracetamol", "3",
                                   "UGX 1500.0", "UGX 4500.0", "Subtotal: UGX 4,500", "Discount: UGX 0",
                                   "Total: UGX 4,500"},
                                  &missing),
                 qPrintable(missing + QStringLiteral("\n") + pdf));
        // Nobody was named as customer, so the labels are left out too and not printed with
        // nothing behind them.
        QVERIFY(!pdf.contains(QStringLiteral("Customer:")));
        QVERIFY(!pdf.contains(QStringLiteral("Phone:")));
        // A preview stores nothing and keeps the cart.
        QCOMPARE(m_env->count("sales"), 0);
        QCOMPARE(screen->cart().items()[0].quantity, 3);
    }

    void storedSaleReceiptFollowsTheSaleAndTheSettings()
    {
        addDrug(*m_env, "Paracetamol", 10, 1500);
        // Waits until the company details are saved, as the receipt heading checked below is made
        // from them.
        TestEnvironment::wait(SettingsService::saveCompanySettings(
            m_env->preferences(), QStringLiteral("Mulago Chemists"), QStringLiteral("Plot 4, Mulago Hill"),
            QStringLiteral("+256 414 000111"), QStringLiteral("hello@mulago.example"), QString(), QString(),
            QString()));
        SalesScreen* screen = open();
        addByName(screen, "Para");
        screen->checkoutPanel()->customerNameField()->setText(QStringLiteral("Jane Nambi"));
        screen->checkoutPanel()->customerPhoneField()->setText(QStringLiteral("0772 123456"));
        // The layout happens at another time than the sale: the receipt shows the stored one.
        Clock::setFixed(QDateTime(QDate(2021, 3, 4), QTime(8, 15)));
        screen->checkoutPanel()->completeButton()->click();
        QTRY_COMPARE(m_env->printer().jobs.size(), 1);
        const QString receipt = m_env->scalar("SELECT receipt_number FROM sales").toString();
        // The expected date is read from the stored row and not from Clock. The fixed day, 4 March
        // 2021, must not appear on the receipt, which the last check confirms.
        const QDateTime saleDate =
            QDateTime::fromSecsSinceEpoch(m_env->scalar("SELECT sale_date FROM sales").toLongLong());
        QCOMPARE(m_env->printer().jobs[0].name, QStringLiteral("Receipt_") + receipt);
        const QString pdf = Readers::pdfText(m_env->printer().jobs[0].pdf);
        QString missing;
        QVERIFY2(
            Readers::inOrder(pdf,
                             {"Mulago Chemists", "Plot 4, Mulago Hill", "Tel: +256 414 000111",
                              "hello@mulago.example", "Receipt #: " + receipt,
                              "Date: " + Fmt::date(saleDate, Fmt::Pattern::DateTime), "Customer: Jane Nambi",
                              "Phone: 0772 123456", "Powered by Quorvel Pharmacy Management System"},
                             &missing),
            qPrintable(missing + QStringLiteral("\n") + pdf));
        QVERIFY(!pdf.contains(QStringLiteral("04/03/2021")));
    }

    // The logo that the settings screen keeps is printed while "Print Company Logo" is on.
    void receiptPrintsTheKeptLogo_data()
    {
        // The logo needs both conditions. The last row has the switch on without a kept logo, and
        // the receipt must still be made, just without an image.
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("printLogo");
        QTest::newRow("kept, switch on") << true << true;
        QTest::newRow("kept, switch off") << true << false;
        QTest::newRow("none kept") << false << true;
    }
    void receiptPrintsTheKeptLogo()
    {
        QFETCH(bool, kept);
        QFETCH(bool, printLogo);
        addDrug(*m_env, "Paracetamol", 10, 1500);
        if (kept) {
            // A small picture is drawn and saved inside the environment's own folder, then handed
            // to CompanyLogo as if a user had picked the file.
            QImage logo(200, 100, QImage::Format_RGB32);
            logo.fill(Qt::darkGreen);
            const QString source = m_env->root() + "/logo.png";
            QVERIFY(logo.save(source));
            TestEnvironment::wait(CompanyLogo::keep(m_env->context().folders(), source));
        }
        TestEnvironment::wait(SettingsService::saveReceiptSettings(m_env->preferences(), printLogo, true,
                                                                   false, QStringLiteral("Thank you")));
        SalesScreen* screen = open();
        addByName(screen, "Para");
        screen->checkoutPanel()->printButton()->click();
        QTRY_COMPARE(m_env->printer().jobs.size(), 1);
        // Looks in the raw bytes of the PDF for the entry that marks an embedded image. This works
        // as long as the logo is the only image a receipt can contain.
        QCOMPARE(m_env->printer().jobs[0].pdf.contains("/Subtype /Image"), kept && printLogo);
    }

    void accessFollowsTheSession()
    {
        addDrug(*m_env, "Paracetamol", 10, 1500);
        // The screen is opened by a user without the right to sell, so it shows the denied page
        // and does not build its normal content.
        m_env->signInAs(QStringLiteral("stockmanager"));
        SalesScreen* screen = open();
        QVERIFY(screen->isAccessDenied());
        QCOMPARE(screen->findChild<AccessDeniedPage*>()->line(),
                 QStringLiteral("You do not have permission to make sales"));
        QVERIFY(!screen->findChild<ScreenScaffold*>());

        // The session changes while the same screen stays open. It has to rebuild itself in place,
        // without any navigation.
        m_env->signInAs(QStringLiteral("cashier"));
        QVERIFY(!screen->isAccessDenied());
        QVERIFY(!screen->findChild<AccessDeniedPage*>());
        // open() skips its wait for the drugs when access is denied, so the wait is made up for
        // here before anything is searched.
        QTRY_VERIFY(screen->searchModel()->hasDrugs());
        addByName(screen, "Para");
        QCOMPARE(screen->cart().size(), 1);

        // The session ends while the receipt of a stored sale is still open: when the receipt
        // closes, nothing of the earlier screen is touched.
        m_env->printer().holdOpen = true;
        screen->checkoutPanel()->completeButton()->click();
        QTRY_VERIFY(m_env->printer().jobs.size() == 1);
        TestEnvironment::wait(m_env->auth().logout());
        QVERIFY(screen->isAccessDenied());
        // The logout empties the cart at once and does not wait for the open receipt, so the next
        // user does not find the earlier cart.
        QVERIFY(screen->cart().isEmpty());
        m_env->printer().closeAll();
        // Gives the late end of the receipt time to reach the screen. It must neither bring back
        // the content nor store a second sale.
        settle(*m_env);
        QCOMPARE(m_env->count("sales"), 1);
        QVERIFY(screen->isAccessDenied());

        m_env->signInAs(QStringLiteral("cashier"));
        QVERIFY(!screen->isAccessDenied());
        // The sale that was under way at logout must not leave the rebuilt screen marked as
        // recording, since that would block the next sale.
        QVERIFY(!screen->isRecording());
        QVERIFY(screen->cart().isEmpty());
    }

    void salesHistoryFollowsNewSales()
    {
        addDrug(*m_env, "Amoxil", 10, 2500);
        SalesScreen* screen = open();
        screen->findChild<QPushButton*>("salesHistoryButton")->click();
        auto* dialog = screen->findChild<SalesHistoryDialog*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Sales History"));
        // The dialog opens on the period from the start of today until now. The extra parentheses
        // keep the comma inside the braces from being read as a separator of macro arguments.
        QCOMPARE(dialog->periodChip()->label(),
                 (ReportPeriod{Clock::today().startOfDay(), Clock::now()}.label()));
        QTRY_COMPARE(dialog->state(), QStringLiteral("empty"));
        QCOMPARE(dialog->findChild<QLabel*>("salesHistoryEmpty")->text(),
                 QStringLiteral("No sales in this period"));

        addByName(screen, "Amox");
        // 2,500 - 0.4 = 2,499.6, an amount whose rounding to whole shillings in the list can be
        // checked below.
        screen->checkoutPanel()->discountField()->setText(QStringLiteral("0.4"));
        screen->checkoutPanel()->completeButton()->click();
        // The dialog stays open during the sale and must list it without being opened again.
        QTRY_COMPARE(dialog->model()->rowCount(), 1);
        QCOMPARE(dialog->state(), QStringLiteral("list"));
        // The number of rows is known before their contents, so rowAt() may still be empty at this
        // point. Reading the sale without this wait could dereference an empty optional.
        QTRY_VERIFY(dialog->model()->rowAt(0).has_value());
        const Sale sale = dialog->model()->rowAt(0)->sale;
        // Reads the model anew on each call, so it can also be used after the second sale has
        // moved the rows.
        auto cell = [dialog](int row, int column) {
            return dialog->model()->index(row, column).data().toString();
        };
        QCOMPARE(cell(0, SaleHistoryModel::ReceiptColumn), sale.receiptNumber);
        QCOMPARE(cell(0, SaleHistoryModel::DateColumn), Fmt::date(sale.saleDate, Fmt::Pattern::DateTime));
        QCOMPARE(cell(0, SaleHistoryModel::CustomerColumn), QStringLiteral("Walk-in Customer"));
        QCOMPARE(cell(0, SaleHistoryModel::CashierColumn), QStringLiteral("Kelmo Cashier"));
        QCOMPARE(cell(0, SaleHistoryModel::PaymentColumn), QStringLiteral("Cash"));
        QCOMPARE(cell(0, SaleHistoryModel::AmountColumn), QStringLiteral("UGX 2,500")); // 2499.6
        QCOMPARE(cell(0, SaleHistoryModel::StatusColumn), QStringLiteral("Completed"));

        // The first sale has to be finished before the next add. Otherwise the drug would join the
        // old line and the second sale would not be a separate one.
        QTRY_VERIFY(screen->cart().isEmpty());
        addByName(screen, "Amox");
        screen->checkoutPanel()->customerNameField()->setText(QStringLiteral("Jane"));
        screen->checkoutPanel()->completeButton()->click();
        QTRY_COMPARE(dialog->model()->rowCount(), 2);
        // Newest first.
        QTRY_COMPARE(cell(0, SaleHistoryModel::CustomerColumn), QStringLiteral("Jane"));

        // The closed dialog is deleted and not merely hidden, possibly a little later, hence the
        // repeated check.
        dialog->findChild<QPushButton*>("salesHistoryClose")->click();
        QTRY_VERIFY(!screen->findChild<SalesHistoryDialog*>());
    }

    void keyboardAndScanner()
    {
        // "pa" finds the first three in this order, with Panadol at row 1 out of stock. Vitamin C
        // alone has an expiry in the past; it is made from local midnight so that the warning
        // shows the same day.
        addDrug(*m_env, "Paracetamol", 10, 500, "6001234500011");
        addDrug(*m_env, "Panadol", 0, 700);
        addDrug(*m_env, "Pantoprazole", 4, 900);
        addDrug(*m_env, "Vitamin C", 20, 2000, QVariant(),
                QDateTime(QDate(2024, 5, 31), QTime(0, 0)).toSecsSinceEpoch());
        SalesScreen* screen = open();
        QTRY_COMPARE(QApplication::focusWidget(), screen->searchField());

        // Up/Down move over the results that can be added; Enter adds the highlighted one.
        QTest::keyClicks(screen->searchField(), "pa");
        // The first result is highlighted without any key, which is what lets a scanner's Enter
        // add the drug straight away.
        QCOMPARE(screen->resultsView()->currentIndex().row(), 0);
        QTest::keyClick(screen->searchField(), Qt::Key_Down); // skips Panadol (no stock)
        QCOMPARE(screen->resultsView()->currentIndex().row(), 2);
        QTest::keyClick(screen->searchField(), Qt::Key_Return);
        QCOMPARE(screen->cart().items().at(0).drugName, QStringLiteral("Pantoprazole"));
        QCOMPARE(screen->searchField()->text(), QString());

        // A scanner types the code and presses Enter.
        QTest::keyClicks(screen->searchField(), "6001234500011");
        // The full barcode leaves Paracetamol as the result to add, so Enter takes it without a
        // key press to choose it.
        QTest::keyClick(screen->searchField(), Qt::Key_Return);
        QCOMPARE(screen->cart().items().at(1).drugName, QStringLiteral("Paracetamol"));
        QCOMPARE(screen->searchField()->text(), QString());

        // An expired batch is sold with a warning naming it.
        QTest::keyClicks(screen->searchField(), "vitamin");
        QVERIFY(screen->searchModel()->index(0).data(DrugSearchModel::ExpiredRole).toBool());
        QTest::keyClick(screen->searchField(), Qt::Key_Return);
        // The expired drug became the third line: the warning informs the cashier but does not
        // stop the add.
        QCOMPARE(screen->cart().size(), 3);
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Batch VIT-B1 of Vitamin C expired on 31/05/2024"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Warning);

        // The barcode button brings the cursor back to the search field.
        screen->checkoutPanel()->customerNameField()->setFocus();
        for (QAction* action : screen->searchField()->actions()) {
            if (action->objectName() == QLatin1String("barcodeAction"))
                action->trigger();
        }
        QCOMPARE(QApplication::focusWidget(), screen->searchField());
    }

    void everyControlHasAnAccessibleName()
    {
        addDrug(*m_env, "Amoxil", 10, 1000);
        SalesScreen* screen = open();
        // A line in the cart brings its tile onto the screen, so that the tile's buttons and
        // quantity field are checked as well.
        addByName(screen, "Amox");
        const auto controls = screen->findChildren<QWidget*>();
        for (QWidget* w : controls) {
            // Only visible buttons and line edits are asked for a name; labels, containers and
            // hidden controls are passed over.
            if (!w->isVisible() || !(qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w)))
                continue;
            // The object name and class in the failure text point to the control, since the name
            // that would identify it is the one missing.
            QVERIFY2(!w->accessibleName().isEmpty(),
                     qPrintable(w->objectName() + " " + w->metaObject()->className()));
        }
        QCOMPARE(screen->searchField()->accessibleName(),
                 QStringLiteral("Search drugs by name, barcode, or batch..."));
        QCOMPARE(screen->checkoutPanel()->discountField()->accessibleName(),
                 QStringLiteral("Discount (UGX)"));
        QCOMPARE(tiles(screen)[0]->plusButton()->accessibleName(), tiles(screen)[0]->plusButton()->toolTip());
    }

private:
    // Makes a new navigator on the sales route and returns its screen, or null if the route led to
    // another type. Add the test's drugs before calling it: it waits until the search has some.
    // The result of that wait is dropped, so a timeout shows only in the checks that follow.
    SalesScreen* open()
    {
        m_nav = std::make_unique<Navigator>(Routes::createScreen);
        m_nav->resize(1280, 800);
        m_nav->replace(Routes::sales);
        m_nav->show();
        // Focus in Qt belongs to the active window; the tests that check focusWidget() depend on
        // this one being active.
        QApplication::setActiveWindow(m_nav.get());
        auto* screen = qobject_cast<SalesScreen*>(m_nav->currentScreen());
        if (screen && !screen->isAccessDenied())
            static_cast<void>(QTest::qWaitFor([screen] { return screen->searchModel()->hasDrugs(); }));
        return screen;
    }
    static QWidget* resultsBox(SalesScreen* screen)
    {
        return screen->findChild<QWidget*>("searchResultsBox");
    }
    // Replaces the whole search text in one step, without key events. keyboardAndScanner() sends
    // real keys instead, because there the keys are what is tested.
    static void type(SalesScreen* screen, const QString& text) { screen->searchField()->setText(text); }
    static QStringList shownNames(SalesScreen* screen)
    {
        QStringList names;
        for (int row = 0; row < screen->searchModel()->rowCount(); ++row)
            names << screen->searchModel()->drugAt(row).name;
        return names;
    }
    // The add button is an area within the list row and not a widget, so the click goes to the
    // view's viewport at the place TileDelegate works out. A row has no height until the view has
    // laid it out, hence the wait. If that times out, QVERIFY leaves only this helper: the test is
    // marked as failed but its caller runs on.
    static void clickAdd(SalesScreen* screen, int row)
    {
        QListView* view = screen->resultsView();
        const QModelIndex index = screen->searchModel()->index(row);
        QVERIFY(QTest::qWaitFor([&] { return view->visualRect(index).height() > 0; }));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          TileDelegate::buttonRect(view->visualRect(index)).center());
    }
    // Adds one unit of the first result, so the text must put the wanted drug at row 0 and that
    // drug must have stock left. The add clears the search, so calls can follow one another.
    static void addByName(SalesScreen* screen, const QString& text)
    {
        type(screen, text);
        clickAdd(screen, 0);
    }

    // Declared before m_nav so that, if both are destroyed with the class, the navigator still
    // goes first, as in cleanup().
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<Navigator> m_nav;
};

// Supplies main() with the application object that widgets need, and runs the slots above. The moc
// file is included below because a class with Q_OBJECT defined in a .cpp file needs its generated
// code in the same file.
QTEST_MAIN(SalesScreenTest)
#include "sales_screen_test.moc"
