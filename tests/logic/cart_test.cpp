// The cart's arithmetic and the sale it turns into, without any window.
#include "logic/cart.h"

#include <QTest>

namespace {

Drug drug(qint64 id, const QString& name, double price, qint64 stock,
          const QString& batch = QStringLiteral("B1"))
{
    Drug d;
    d.id = id;
    d.name = name;
    d.batchNumber = batch;
    d.sellingPrice = price;
    d.buyingPrice = price / 2;
    d.quantity = stock;
    return d;
}

} // namespace

class CartTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addingTheSameDrugTwiceMakesOneLine()
    {
        Cart cart;
        const Drug panadol = drug(1, "Panadol", 1500, 10);
        QCOMPARE(cart.addToCart(panadol), Cart::AddOutcome::Added);
        QCOMPARE(cart.addToCart(panadol), Cart::AddOutcome::Added);
        QCOMPARE(cart.size(), 1);
        QCOMPARE(cart.items()[0].quantity, 2);
        QCOMPARE(cart.items()[0].totalPrice, 3000.0);
        QCOMPARE(cart.items()[0].availableStock, 10);

        // Another batch of the same drug row is a line of its own.
        cart.addToCart(drug(1, "Panadol", 1500, 10, "B2"));
        QCOMPARE(cart.size(), 2);
    }

    void addingBeyondTheStockIsRefused()
    {
        Cart cart;
        const Drug amoxil = drug(7, "Amoxil", 800, 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(cart.addToCart(amoxil), Cart::AddOutcome::Added);
        QCOMPARE(cart.addToCart(amoxil), Cart::AddOutcome::NotEnoughStock);
        QCOMPARE(cart.items()[0].quantity, 3);
        QCOMPARE(Cart::notEnoughStockMessage, QStringLiteral("Not enough stock available"));

        // The limit is the stock the live list delivers now, not the one captured with the line.
        Cart other;
        other.addToCart(amoxil);
        other.addToCart(amoxil);
        QCOMPARE(other.addToCart(drug(7, "Amoxil", 800, 2)), Cart::AddOutcome::NotEnoughStock);
        QCOMPARE(other.items()[0].availableStock, 3);
    }

    void pricesAreFrozenWhenTheLineIsMade()
    {
        Cart cart;
        cart.addToCart(drug(1, "Panadol", 1500, 10));
        cart.addToCart(drug(1, "Panadol renamed", 2000, 50)); // edited in the inventory meanwhile
        const CartItem& line = cart.items()[0];
        QCOMPARE(line.unitPrice, 1500.0);
        QCOMPARE(line.totalPrice, 3000.0);
        QCOMPARE(line.drugName, QStringLiteral("Panadol"));
        QCOMPARE(line.availableStock, 10);
    }

    void updateQuantity_data()
    {
        QTest::addColumn<qint64>("newQuantity");
        QTest::addColumn<qint64>("expectedQuantity"); // 0: the line is gone
        // The line starts at 2 of a captured stock of 5.
        QTest::newRow("minus") << qint64(1) << qint64(1);
        QTest::newRow("plus") << qint64(3) << qint64(3);
        QTest::newRow("up to the stock") << qint64(5) << qint64(5);
        QTest::newRow("beyond the stock changes nothing") << qint64(6) << qint64(2);
        QTest::newRow("zero removes") << qint64(0) << qint64(0);
        QTest::newRow("negative removes") << qint64(-1) << qint64(0);
    }
    void updateQuantity()
    {
        QFETCH(qint64, newQuantity);
        QFETCH(qint64, expectedQuantity);
        Cart cart;
        cart.addToCart(drug(1, "Panadol", 1500, 5));
        cart.addToCart(drug(1, "Panadol", 1500, 5));
        cart.addToCart(drug(2, "Amoxil", 800, 9));
        cart.updateQuantity(0, newQuantity);
        if (expectedQuantity == 0) {
            QCOMPARE(cart.size(), 1);
            QCOMPARE(cart.items()[0].drugName, QStringLiteral("Amoxil"));
        } else {
            QCOMPARE(cart.items()[0].quantity, expectedQuantity);
            QCOMPARE(cart.items()[0].totalPrice, 1500.0 * double(expectedQuantity));
        }
        cart.updateQuantity(9, 1); // a position that does not exist changes nothing
        QCOMPARE(cart.items().last().quantity, 1);
    }

    void removingALineClosesTheGap()
    {
        Cart cart;
        cart.addToCart(drug(1, "A", 100, 5));
        cart.addToCart(drug(2, "B", 200, 5));
        cart.addToCart(drug(3, "C", 300, 5));
        cart.removeFromCart(1);
        QCOMPARE(cart.size(), 2);
        QCOMPARE(cart.items()[0].drugName, QStringLiteral("A"));
        QCOMPARE(cart.items()[1].drugName, QStringLiteral("C"));
        cart.clear();
        QVERIFY(cart.isEmpty());
        QCOMPARE(cart.calculateTotals(QStringLiteral("0")), CartTotals{});
    }

    void calculateTotals_data()
    {
        QTest::addColumn<QString>("discountText");
        QTest::addColumn<double>("discount");
        QTest::addColumn<QString>("refusal");
        const QString unreadable = QStringLiteral("Enter a number, e.g. 12500");
        const QString above = QStringLiteral("Discount cannot be more than the subtotal (UGX 10,000)");
        // Subtotal 10,000 throughout; what cannot be read counts as no discount on screen and
        // refuses the sale.
        QTest::newRow("initial entry") << "0" << 0.0 << QString();
        QTest::newRow("whole") << "500" << 500.0 << QString();
        QTest::newRow("decimal") << "12.5" << 12.5 << QString();
        QTest::newRow("leading point") << ".5" << 0.5 << QString();
        QTest::newRow("trailing point") << "5." << 5.0 << QString();
        QTest::newRow("spaces around") << " 500 " << 500.0 << QString();
        QTest::newRow("above the subtotal") << "12000" << 12000.0 << above;
        QTest::newRow("grouped above the subtotal") << "12,000" << 12000.0 << above;
        QTest::newRow("negative") << "-500" << -500.0 << "Discount cannot be negative";
        QTest::newRow("empty") << "" << 0.0 << QString();
        QTest::newRow("letters") << "abc" << 0.0 << unreadable;
        QTest::newRow("thousands separator") << "1,000" << 1000.0 << QString();
        QTest::newRow("decimal comma") << "12,5" << 0.0 << unreadable;
        QTest::newRow("two points") << "1.2.3" << 0.0 << unreadable;
        QTest::newRow("exponent") << "1e3" << 0.0 << unreadable;
        QTest::newRow("not a number") << "nan" << 0.0 << unreadable;
        QTest::newRow("infinity") << "inf" << 0.0 << unreadable;
        QTest::newRow("currency") << "UGX 500" << 0.0 << unreadable;
    }
    void calculateTotals()
    {
        QFETCH(QString, discountText);
        QFETCH(double, discount);
        QFETCH(QString, refusal);
        Cart cart;
        cart.addToCart(drug(1, "Panadol", 2500, 10));
        cart.updateQuantity(0, 4);
        const CartTotals totals = cart.calculateTotals(discountText);
        QCOMPARE(totals.subtotal, 10000.0);
        QCOMPARE(totals.discount, discount);
        QCOMPARE(totals.total, 10000.0 - discount);
        QCOMPARE(Checkout::discountRefusal(totals), refusal);
    }

    void discountRefusal_data()
    {
        QTest::addColumn<double>("discount");
        QTest::addColumn<QString>("refusal");
        // Subtotal 3,000 throughout.
        QTest::newRow("none") << 0.0 << QString();
        QTest::newRow("some") << 500.0 << QString();
        QTest::newRow("the whole subtotal") << 3000.0 << QString();
        QTest::newRow("negative") << -0.5 << "Discount cannot be negative";
        QTest::newRow("above the subtotal")
            << 3000.5 << "Discount cannot be more than the subtotal (UGX 3,000)";
    }
    void discountRefusal()
    {
        QFETCH(double, discount);
        QFETCH(QString, refusal);
        QCOMPARE(Checkout::discountRefusal({3000, discount, 3000 - discount}), refusal);
    }

    void saleDraftCarriesTheCartAndTheEntries()
    {
        Cart cart;
        cart.addToCart(drug(4, "Amoxil", 1000, 10, "AMX-1"));
        cart.addToCart(drug(4, "Amoxil", 1000, 10, "AMX-1"));
        cart.addToCart(drug(9, "Panadol", 1000, 1, "PAN-7"));
        CheckoutEntries entries;
        QCOMPARE(entries.discountText, QStringLiteral("0"));
        QCOMPARE(entries.paymentMethod, QStringLiteral("Cash"));
        entries.discountText = QStringLiteral("500");
        entries.paymentMethod = QStringLiteral("Mobile Money");
        entries.customerPhone = QStringLiteral(" "); // stored as typed, not trimmed
        const QDateTime moment = QDateTime::fromMSecsSinceEpoch(1736848800123);

        const SaleDraft draft = Checkout::buildSaleDraft(cart, entries, 2, moment);
        QCOMPARE(draft.sale.receiptNumber, std::optional(QStringLiteral("RCP1736848800123")));
        QCOMPARE(draft.sale.totalAmount, std::optional(3000.0));
        QCOMPARE(draft.sale.discount, std::optional(500.0));
        QCOMPARE(draft.sale.finalAmount, std::optional(2500.0));
        QCOMPARE(draft.sale.paymentMethod, std::optional(QStringLiteral("Mobile Money")));
        QVERIFY(draft.sale.customerName.has_value()); // present, and null
        QVERIFY(!draft.sale.customerName->has_value());
        QCOMPARE(*draft.sale.customerPhone, std::optional(QStringLiteral(" ")));
        QCOMPARE(draft.sale.cashierId, std::optional(qint64(2)));
        QVERIFY(!draft.sale.id && !draft.sale.saleDate && !draft.sale.isCancelled); // the database's defaults

        QCOMPARE(draft.items.size(), 2);
        const SaleItemsCompanion& first = draft.items[0];
        QCOMPARE(first.drugId, std::optional(qint64(4)));
        QCOMPARE(first.drugName, std::optional(QStringLiteral("Amoxil")));
        QCOMPARE(first.batchNumber, std::optional(QStringLiteral("AMX-1")));
        QCOMPARE(first.quantity, std::optional(qint64(2)));
        QCOMPARE(first.unitPrice, std::optional(1000.0));
        QCOMPARE(first.totalPrice, std::optional(2000.0));
        QVERIFY(!first.saleId); // filled in with the stored sale's id
        QCOMPARE(draft.items[1].drugId, std::optional(qint64(9)));
    }
};

QTEST_GUILESS_MAIN(CartTest)
#include "cart_test.moc"
