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

// Tablets at UGX 500, in strips of 10 at UGX 4,500 and boxes of 100 at UGX 40,000.
Drug tablets(qint64 id, qint64 stock, const QString& batch = QStringLiteral("B1"), int expiresInDays = 300)
{
    Drug d = drug(id, "Amoxil", 500, stock, batch);
    d.unit = QStringLiteral("tablet");
    d.pack1Name = QStringLiteral("strip");
    d.pack1Size = 10;
    d.pack1Price = 4500.0;
    d.pack2Name = QStringLiteral("box");
    d.pack2Size = 100;
    d.pack2Price = 40000.0;
    d.expiryDate = QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addDays(expiresInDays);
    return d;
}

const QDateTime today(QDate(2026, 1, 1), QTime(9, 0));

// "<quantity text> @ <unit price> = <total> [batch]" per line.
QStringList linesOf(const Cart& cart)
{
    QStringList out;
    for (const CartItem& line : cart.items())
        out << QStringLiteral("%1 @ %2 = %3 [%4]")
                   .arg(line.quantityText())
                   .arg(line.unitPrice)
                   .arg(line.totalPrice)
                   .arg(line.batchNumber);
    return out;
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
        // The line total follows the quantity: 2 x 1500 = 3000.
        QCOMPARE(cart.items()[0].totalPrice, 3000.0);
        QCOMPARE(cart.items()[0].availableStock, 10);

        // Another batch of the same drug row is a line of its own.
        cart.addToCart(drug(1, "Panadol", 1500, 10, "B2"));
        // Id and batch together identify a line, so "B2" is not added to the two units of "B1".
        QCOMPARE(cart.size(), 2);
    }

    void addingBeyondTheStockIsRefused()
    {
        Cart cart;
        const Drug amoxil = drug(7, "Amoxil", 800, 3);
        // Three adds use up the stock of 3 exactly; the fourth would need 4 and is refused through
        // the return value, leaving the line at 3.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(cart.addToCart(amoxil), Cart::AddOutcome::Added);
        QCOMPARE(cart.addToCart(amoxil), Cart::AddOutcome::NotEnoughStock);
        QCOMPARE(cart.items()[0].quantity, 3);
        QCOMPARE(Cart::notEnoughStockMessage, QStringLiteral("Not enough stock available"));

        // The limit is the stock the live list delivers now, not the one captured with the line.
        Cart other;
        other.addToCart(amoxil);
        other.addToCart(amoxil);
        // The line holds 2 and was made with a stock of 3, so a third unit would fit the captured
        // figure. The drug passed in now says 2, and 2 + 1 is more than that.
        QCOMPARE(other.addToCart(drug(7, "Amoxil", 800, 2)), Cart::AddOutcome::NotEnoughStock);
        // A refused add does not refresh the captured stock either.
        QCOMPARE(other.items()[0].availableStock, 3);
    }

    // The second add still finds the first line although name, price and stock differ, because the
    // id and batch are the same. Only the quantity and the total move on.
    void pricesAreFrozenWhenTheLineIsMade()
    {
        Cart cart;
        cart.addToCart(drug(1, "Panadol", 1500, 10));
        cart.addToCart(drug(1, "Panadol renamed", 2000, 50)); // edited in the inventory meanwhile
        const CartItem& line = cart.items()[0];
        QCOMPARE(line.unitPrice, 1500.0);
        // Two units at the frozen price give 2 x 1500; adding the new price to the old one would
        // give 3500.
        QCOMPARE(line.totalPrice, 3000.0);
        QCOMPARE(line.drugName, QStringLiteral("Panadol"));
        QCOMPARE(line.availableStock, 10);
    }

    // The new quantity is the wanted figure itself, not a step up or down. The qint64 casts
    // matter: a value streamed into a row must have exactly the type its column was declared with.
    void updateQuantity_data()
    {
        QTest::addColumn<qint64>("newQuantity");
        QTest::addColumn<qint64>("expectedQuantity"); // 0: the line is gone
        // The line starts at 2 of a captured stock of 5.
        QTest::newRow("minus") << qint64(1) << qint64(1);
        QTest::newRow("plus") << qint64(3) << qint64(3);
        QTest::newRow("up to the stock") << qint64(5) << qint64(5);
        // The request for 6 is dropped as a whole: the line keeps 2 and is not cut back to the 5
        // in stock.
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
            // The total is worked out again from the unit price: a quantity of 3 gives 4500.
            QCOMPARE(cart.items()[0].totalPrice, 1500.0 * double(expectedQuantity));
        }
        cart.updateQuantity(9, 1); // a position that does not exist changes nothing
        // Amoxil is the last line in both branches, so this holds whether or not Panadol was
        // removed.
        QCOMPARE(cart.items().last().quantity, 1);
    }

    void removingALineClosesTheGap()
    {
        Cart cart;
        cart.addToCart(drug(1, "A", 100, 5));
        cart.addToCart(drug(2, "B", 200, 5));
        cart.addToCart(drug(3, "C", 300, 5));
        // Taking out the middle line shows both effects: A keeps position 0 and C moves from 2 to
        // 1.
        cart.removeFromCart(1);
        QCOMPARE(cart.size(), 2);
        QCOMPARE(cart.items()[0].drugName, QStringLiteral("A"));
        QCOMPARE(cart.items()[1].drugName, QStringLiteral("C"));
        cart.clear();
        QVERIFY(cart.isEmpty());
        // With no lines and the entry "0" the totals equal a default-built CartTotals.
        QCOMPARE(cart.calculateTotals(QStringLiteral("0")), CartTotals{});
    }

    // Each row pairs the figure worked out from the typed text with the message that blocks the
    // sale. An empty message means the sale may go on; QString compares null and empty as equal.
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
        // The discount is not capped: the total becomes 10000 - 12000 = -2000, and the refusal is
        // what stops the sale.
        QTest::newRow("above the subtotal") << "12000" << 12000.0 << above;
        QTest::newRow("grouped above the subtotal") << "12,000" << 12000.0 << above;
        QTest::newRow("negative") << "-500" << -500.0 << "Discount cannot be negative";
        // An empty entry and "abc" both give 0.0, yet only the second is refused. The refusal is
        // asked with the totals alone, so they must carry more than the discount figure to tell
        // the two apart.
        QTest::newRow("empty") << "" << 0.0 << QString();
        QTest::newRow("letters") << "abc" << 0.0 << unreadable;
        QTest::newRow("thousands separator") << "1,000" << 1000.0 << QString();
        // A comma counts only where it groups thousands: "1,000" is 1000, but "12,5" is neither
        // 12.5 nor 125.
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
        // 4 x 2500 gives the subtotal of 10,000 that the table and its messages count on.
        cart.updateQuantity(0, 4);
        const CartTotals totals = cart.calculateTotals(discountText);
        QCOMPARE(totals.subtotal, 10000.0);
        QCOMPARE(totals.discount, discount);
        QCOMPARE(totals.total, 10000.0 - discount);
        QCOMPARE(Checkout::discountRefusal(totals), refusal);
    }

    // Both limits belong to the allowed range: 0 and the full 3000 pass, while half a shilling
    // outside on either side is refused.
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
        // The totals are written out by hand, so the rule is tested apart from the cart and from
        // reading text.
        QCOMPARE(Checkout::discountRefusal({3000, discount, 3000 - discount}), refusal);
    }

    void saleDraftCarriesTheCartAndTheEntries()
    {
        Cart cart;
        cart.addToCart(drug(4, "Amoxil", 1000, 10, "AMX-1"));
        cart.addToCart(drug(4, "Amoxil", 1000, 10, "AMX-1"));
        cart.addToCart(drug(9, "Panadol", 1000, 1, "PAN-7"));
        CheckoutEntries entries;
        // New entries already hold a usable discount and payment method, so a sale needs no
        // typing.
        QCOMPARE(entries.discountText, QStringLiteral("0"));
        QCOMPARE(entries.paymentMethod, QStringLiteral("Cash"));
        entries.discountText = QStringLiteral("500");
        entries.paymentMethod = QStringLiteral("Mobile Money");
        entries.customerPhone = QStringLiteral(" "); // stored as typed, not trimmed
        // The moment is fixed because the receipt number is "RCP" followed by its milliseconds
        // since the epoch.
        const QDateTime moment = QDateTime::fromMSecsSinceEpoch(1736848800123);

        const SaleDraft draft = Checkout::buildSaleDraft(cart, entries, 2, moment);
        QCOMPARE(draft.sale.receiptNumber, std::optional(QStringLiteral("RCP1736848800123")));
        QCOMPARE(draft.sale.totalAmount, std::optional(3000.0));
        QCOMPARE(draft.sale.discount, std::optional(500.0));
        // 2 x 1000 + 1 x 1000 = 3000, less the discount of 500.
        QCOMPARE(draft.sale.finalAmount, std::optional(2500.0));
        QCOMPARE(draft.sale.paymentMethod, std::optional(QStringLiteral("Mobile Money")));
        // The name is an optional inside an optional: the outer one says that the column is
        // written, the inner one that null is written. Leaving the outer one empty would mean
        // something else, as for the id below.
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
        // The two adds of the same batch reach the draft as one item of 2 units.
        QCOMPARE(first.quantity, std::optional(qint64(2)));
        QCOMPARE(first.unitPrice, std::optional(1000.0));
        QCOMPARE(first.totalPrice, std::optional(2000.0));
        QVERIFY(!first.saleId); // filled in with the stored sale's id
        QCOMPARE(draft.items[1].drugId, std::optional(qint64(9)));
    }

    // The lines of one batch share its stock in base units, whatever unit each is in.
    void unitsOfOneBatchShareItsStock()
    {
        Cart cart;
        const Drug amoxil = tablets(3, 25);
        QCOMPARE(cart.addToCart(amoxil, 1), Cart::AddOutcome::Added);
        QCOMPARE(cart.addToCart(amoxil, 1), Cart::AddOutcome::Added);
        QCOMPARE(cart.addToCart(amoxil, 1), Cart::AddOutcome::NotEnoughStock); // 5 tablets are left
        QCOMPARE(cart.addToCart(amoxil, 2), Cart::AddOutcome::NotEnoughStock);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(cart.addToCart(amoxil), Cart::AddOutcome::Added);
        QCOMPARE(cart.addToCart(amoxil), Cart::AddOutcome::NotEnoughStock);
        QCOMPARE(linesOf(cart),
                 (QStringList{"2 strips (20 tab) @ 4500 = 9000 [B1]", "5 tab @ 500 = 2500 [B1]"}));
        cart.updateQuantity(0, 3); // a third strip would take tablets the other line holds
        QCOMPARE(cart.items()[0].quantity, 2);
        cart.updateQuantity(1, 4);
        QCOMPARE(cart.items()[1].quantity, 4);
    }

    // Beyond one batch a typed quantity goes on to the next batch first to expire, in whole units of
    // the line's: the loose tablets left in a batch never make up a strip.
    void aTypedQuantitySpillsOnInWholeUnits()
    {
        Cart cart;
        const Drug first = tablets(3, 15, "B1", 30);
        const Drug later = tablets(4, 100, "B2", 300);
        cart.addToCart(first, 1);
        QCOMPARE(cart.setQuantity(0, 4, {later, first}, today), 0);
        QCOMPARE(linesOf(cart), (QStringList{"1 strip (10 tab) @ 4500 = 4500 [B1]",
                                             "3 strips (30 tab) @ 4500 = 13500 [B2]"}));
        QCOMPARE(cart.setQuantity(0, 20, {later, first}, today), 12); // B1 one strip, B2 seven more at most
        QCOMPARE(linesOf(cart), (QStringList{"1 strip (10 tab) @ 4500 = 4500 [B1]",
                                             "10 strips (100 tab) @ 4500 = 45000 [B2]"}));
    }

    // U steps a line through its batch's units; the count stays where the stock holds it and the
    // price follows the unit.
    void aLinesUnitCycles()
    {
        Cart cart;
        const Drug amoxil = tablets(3, 250);
        cart.addToCart(amoxil, 2);
        cart.addToCart(amoxil, 2);
        QCOMPARE(cart.cycleUnit(0), 0);
        QCOMPARE(linesOf(cart), QStringList{"2 tab @ 500 = 1000 [B1]"});
        QCOMPARE(cart.cycleUnit(0), 0);
        QCOMPARE(linesOf(cart), QStringList{"2 strips (20 tab) @ 4500 = 9000 [B1]"});
        QCOMPARE(cart.cycleUnit(0, -1), 0);
        QCOMPARE(cart.cycleUnit(0, -1), 0);
        QCOMPARE(linesOf(cart), QStringList{"2 boxes (200 tab) @ 40000 = 80000 [B1]"});

        // A unit the stock cannot hold once is passed over; one it holds fewer of takes what it holds.
        Cart small;
        small.addToCart(tablets(5, 35), 1);
        small.addToCart(tablets(5, 35), 1);
        small.addToCart(tablets(5, 35), 1);
        QCOMPARE(small.cycleUnit(0), 0); // no box: round to tablets
        QCOMPARE(linesOf(small), QStringList{"3 tab @ 500 = 1500 [B1]"});

        // A line that lands on the unit of another line of its batch joins it.
        Cart two;
        two.addToCart(amoxil);
        two.addToCart(amoxil, 1);
        QCOMPARE(two.cycleUnit(0), 0);
        QCOMPARE(linesOf(two), QStringList{"2 strips (20 tab) @ 4500 = 9000 [B1]"});

        // A drug without packs has one unit.
        Cart plain;
        plain.addToCart(drug(1, "Panadol", 1500, 10));
        QCOMPARE(plain.cycleUnit(0), -1);
    }

    // A line is stored in base units at the price of one, with its unit and pack.
    void packLinesAreStoredInBaseUnits()
    {
        Cart cart;
        cart.addToCart(tablets(3, 250), 1);
        cart.addToCart(tablets(3, 250), 1);
        cart.addToCart(tablets(3, 250));
        const SaleDraft draft = Checkout::buildSaleDraft(cart, {}, 2, today);
        QCOMPARE(draft.sale.totalAmount, std::optional(9500.0));
        const SaleItemsCompanion& strips = draft.items[0];
        QCOMPARE(strips.quantity, std::optional(qint64(20)));
        QCOMPARE(strips.unitPrice, std::optional(450.0));
        QCOMPARE(strips.totalPrice, std::optional(9000.0));
        QCOMPARE(strips.unit, std::optional(std::optional(QStringLiteral("tablet"))));
        QCOMPARE(strips.packName, std::optional(std::optional(QStringLiteral("strip"))));
        QCOMPARE(strips.packSize, std::optional(std::optional(qint64(10))));
        const SaleItemsCompanion& loose = draft.items[1];
        QCOMPARE(loose.quantity, std::optional(qint64(1)));
        QCOMPARE(loose.unit, std::optional(std::optional(QStringLiteral("tablet"))));
        QVERIFY(!loose.packName && !loose.packSize);
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc file is included
// after the class because Q_OBJECT stands in a .cpp file.
QTEST_GUILESS_MAIN(CartTest)
#include "cart_test.moc"
