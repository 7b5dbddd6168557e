// How a drug's stock reads in its base unit and its packs: the pack equivalent of a quantity, a
// quantity typed in any mix of units, the words of a sale line, pack prices that follow the base
// price, and the packs a row may not hold.
#include "database/pack_levels.h"

#include <QTest>

namespace {

using Packs = QList<QPair<QString, qint64>>;

// A drug of tablets at UGX 500, with its packs given as (name, size) from the smallest, each at
// UGX 450 a tablet.
Drug tablets(const Packs& packs)
{
    // Pointers to members let the loop below reach the numbered pack fields by index, so pack1,
    // pack2 and pack3 need no branches of their own.
    struct Members {
        std::optional<QString> Drug::*name;
        std::optional<qint64> Drug::*size;
        std::optional<double> Drug::*price;
    };
    // Row i serves the pack at position i of the list. The index goes in unchecked, so a list may
    // hold three packs at the most.
    static const Members members[] = {{&Drug::pack1Name, &Drug::pack1Size, &Drug::pack1Price},
                                      {&Drug::pack2Name, &Drug::pack2Size, &Drug::pack2Price},
                                      {&Drug::pack3Name, &Drug::pack3Size, &Drug::pack3Price}};
    Drug drug;
    drug.unit = QStringLiteral("tablet");
    drug.sellingPrice = 500;
    // Packs beyond the end of the list keep their unset name, size and price, so `Packs{}` gives a
    // drug sold in its base unit alone.
    for (qsizetype i = 0; i < packs.size(); ++i) {
        drug.*members[i].name = packs[i].first;
        drug.*members[i].size = packs[i].second;
        drug.*members[i].price = double(packs[i].second) * 450;
    }
    return drug;
}

// Order matters: the first entry becomes pack 1 and the second pack 2, which is why level 2 means
// the box in the typed quantities below.
const Packs stripAndBox{{"strip", 10}, {"box", 100}};
const Packs boxOf30{{"box", 30}};

} // namespace

// Qt Test runs the private slots in turn. A slot whose name ends in `_data` fills a table, and the
// slot of the same name without the ending then runs once for each row, reading the columns by
// name with QFETCH. A column's name and type must therefore agree in both slots, or the fetch
// fails while the test runs.
class PackLevelsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void quantitiesReadWithTheirPackEquivalent_data()
    {
        QTest::addColumn<Packs>("packs");
        QTest::addColumn<qint64>("units");
        // True asks for a change in stock rather than a level, so a gain also shows its plus sign.
        QTest::addColumn<bool>("sign");
        QTest::addColumn<QString>("text");
        // With no packs there is nothing to tell apart, so the figure stands without a unit.
        QTest::newRow("base only") << Packs{} << qint64(45) << false << "45";
        // Largest pack first: 234 is 2 x 100, which leaves 34, then 3 x 10, which leaves 4
        // tablets.
        QTest::newRow("strip and box")
            << stripAndBox << qint64(234) << false << "234 tab = 2 box 3 strip 4 tab";
        // Levels that come to zero are left out, here both the strips and the tablets.
        QTest::newRow("whole boxes") << stripAndBox << qint64(200) << false << "200 tab = 2 box";
        // A quantity below the smallest pack has no equivalent, so the equals sign goes too.
        QTest::newRow("less than a strip") << stripAndBox << qint64(4) << false << "4 tab";
        QTest::newRow("none") << stripAndBox << qint64(0) << false << "0 tab";
        QTest::newRow("box of 30, no strip") << boxOf30 << qint64(64) << false << "64 tab = 2 box 4 tab";
        // The split works on the size of the number, 23 = 2 x 10 + 3, and the minus is then
        // repeated on each part.
        QTest::newRow("taken away") << stripAndBox << qint64(-23) << true << "-23 tab = -2 strip -3 tab";
        QTest::newRow("brought in") << stripAndBox << qint64(300) << true << "+300 tab = +3 box";
    }
    void quantitiesReadWithTheirPackEquivalent()
    {
        // The alias is needed here: the comma inside the written-out pair type would split the
        // macro's arguments.
        QFETCH(Packs, packs);
        QFETCH(qint64, units);
        QFETCH(bool, sign);
        QFETCH(QString, text);
        QCOMPARE(PackLevels::of(tablets(packs)).withEquivalent(units, sign), text);
    }

    void typedQuantitiesCountBaseUnits_data()
    {
        QTest::addColumn<Packs>("packs");
        QTest::addColumn<QString>("typed");
        // The level that a figure without a unit name counts in: 0 is the base unit, 2 the second
        // pack.
        QTest::addColumn<int>("defaultLevel");
        QTest::addColumn<qint64>("units"); // -1: refused
        QTest::addColumn<QString>("message");
        QTest::newRow("a figure") << stripAndBox << "3" << 0 << qint64(3) << "";
        QTest::newRow("a figure of the chosen pack") << stripAndBox << "3" << 2 << qint64(300) << "";
        QTest::newRow("3 boxes") << stripAndBox << "3 boxes" << 0 << qint64(300) << "";
        QTest::newRow("the mix, in words")
            << stripAndBox << "2 boxes + 3 strips + 4 tablets" << 0 << qint64(234) << "";
        // Neither spaces nor plus signs are required between the parts, and the last 4, having no
        // name, falls to level 0: 200 + 30 + 4.
        QTest::newRow("the mix, short") << stripAndBox << "2box 3 strip 4" << 0 << qint64(234) << "";
        // Outer spaces and the thousands comma are dropped before the figure is read.
        QTest::newRow("thousands") << Packs{} << " 1,200 " << 0 << qint64(1200) << "";
        // The refusal lists the units this drug does have, smallest first, so the strip is absent
        // for a box of 30.
        QTest::newRow("piece of a box") << boxOf30 << "1 box 2 pc" << 0 << qint64(-1)
                                        << "\"pc\" is not a unit of this drug: use tab, box";
        QTest::newRow("no such unit") << stripAndBox << "2 bx" << 0 << qint64(-1)
                                      << "\"bx\" is not a unit of this drug: use tab, strip, box";
        // Refused even though 1.5 x 100 would come to a whole 150 tablets.
        QTest::newRow("half a box") << stripAndBox << "1.5 box" << 0 << qint64(-1)
                                    << "Enter whole numbers of units";
        QTest::newRow("a unit alone")
            << stripAndBox << "box" << 0 << qint64(-1) << "Put a number before \"box\"";
        QTest::newRow("negative") << stripAndBox << "-3" << 0 << qint64(-1) << "Enter whole numbers of units";
        QTest::newRow("empty") << stripAndBox << "  " << 0 << qint64(-1) << "Enter a quantity";
        // The figure itself fits a qint64, but times 100 it passes the limit of about 9.2e18, so
        // it must be refused and not wrap round.
        QTest::newRow("too many") << stripAndBox << "99999999999999999 box" << 0 << qint64(-1)
                                  << "The quantity is too large";
    }
    void typedQuantitiesCountBaseUnits()
    {
        QFETCH(Packs, packs);
        QFETCH(QString, typed);
        QFETCH(int, defaultLevel);
        QFETCH(qint64, units);
        QFETCH(QString, message);
        const auto read = PackLevels::of(tablets(packs)).read(typed, defaultLevel);
        // The result holds either a count or a message. Asking std::get for the kind that is not
        // there throws, so a refusal cannot pass as a count, nor a count as a refusal.
        if (units >= 0)
            QCOMPARE(std::get<qint64>(read), units);
        else
            QCOMPARE(std::get<QString>(read), message);
    }

    void saleLinesNameTheirUnits_data()
    {
        // Counted in base units even when the line was sold in packs; the number of packs comes
        // from dividing by the size.
        QTest::addColumn<qint64>("units");
        QTest::addColumn<std::optional<QString>>("unit");
        QTest::addColumn<std::optional<QString>>("pack");
        QTest::addColumn<std::optional<qint64>>("size");
        QTest::addColumn<QString>("text");
        QTest::newRow("drug without packs") << qint64(3) << std::optional<QString>()
                                            << std::optional<QString>() << std::optional<qint64>() << "3";
        QTest::newRow("tablets") << qint64(3) << std::optional<QString>("tablet") << std::optional<QString>()
                                 << std::optional<qint64>() << "3 tab";
        // 20 / 10 gives 2 strips, and the base quantity follows in brackets.
        QTest::newRow("strips") << qint64(20) << std::optional<QString>("tablet")
                                << std::optional<QString>("strip") << std::optional<qint64>(10)
                                << "2 strips (20 tab)";
        // A count of one keeps the pack's name in the singular.
        QTest::newRow("one box") << qint64(100) << std::optional<QString>("tablet")
                                 << std::optional<QString>("box") << std::optional<qint64>(100)
                                 << "1 box (100 tab)";
        QTest::newRow("bottles of ml")
            << qint64(200) << std::optional<QString>("ml") << std::optional<QString>("bottle")
            << std::optional<qint64>(100) << "2 bottles (200 ml)";
    }
    void saleLinesNameTheirUnits()
    {
        QFETCH(qint64, units);
        QFETCH(std::optional<QString>, unit);
        QFETCH(std::optional<QString>, pack);
        QFETCH(std::optional<qint64>, size);
        QFETCH(QString, text);
        QCOMPARE(Units::lineQuantity(units, unit, pack, size), text);
    }

    void packPricesFollowTheBasePrice_data()
    {
        QTest::addColumn<double>("basePrice");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<double>("markup");
        QTest::addColumn<qint64>("step");
        QTest::addColumn<double>("price");
        // Base price times size, then the markup in percent, here negative: 500 x 10 x 0.9 = 4500.
        QTest::newRow("a strip at 10% off") << 500.0 << qint64(10) << -10.0 << qint64(0) << 4500.0;
        QTest::newRow("a box at cost") << 333.0 << qint64(10) << 0.0 << qint64(0) << 3330.0;
        QTest::newRow("to 100") << 333.0 << qint64(10) << 0.0 << qint64(100) << 3300.0;
        QTest::newRow("halfway goes up") << 335.0 << qint64(10) << 0.0 << qint64(100) << 3400.0;
        // Rounding goes to the nearest step: 3330 / 50 is 66.6, so 67 steps, or 3350.
        QTest::newRow("to 50") << 333.0 << qint64(10) << 0.0 << qint64(50) << 3350.0;
        // Step 0 still rounds to two decimals: 333.333 x 3 is 999.999, which becomes 1000.00.
        QTest::newRow("no step: cents") << 333.333 << qint64(3) << 0.0 << qint64(0) << 1000.0;
        // The markup comes before the rounding: 120 x 24 = 2880, with 12.5% 3240, then up to 3250.
        QTest::newRow("a markup") << 120.0 << qint64(24) << 12.5 << qint64(50) << 3250.0;
    }
    void packPricesFollowTheBasePrice()
    {
        QFETCH(double, basePrice);
        QFETCH(qint64, size);
        QFETCH(double, markup);
        QFETCH(qint64, step);
        QFETCH(double, price);
        // QCOMPARE allows doubles a tiny relative difference, enough for floating-point noise but
        // far too little to let 999.999 pass for 1000.
        QCOMPARE(PackPrices::derived(basePrice, size, markup, step), price);
    }

    // A price set by hand stays; one with a markup follows the selling price it is saved with.
    void onlyMarkedUpPricesFollow()
    {
        DrugsCompanion drug{.sellingPrice = 500.0};
        drug.pack1Name = QStringLiteral("strip");
        drug.pack1Size = qint64(10);
        // Differs from the 5000 that 500 x 10 would give, so a price worked out by mistake would
        // show.
        drug.pack1Price = 4000.0;
        drug.pack2Name = QStringLiteral("box");
        drug.pack2Size = qint64(100);
        // A value that must be overwritten: the markup gives 500 x 100 x 0.8 = 40000, already a
        // multiple of the step of 100.
        drug.pack2Price = 1.0;
        drug.pack2Markup = -20.0;
        PackPrices::follow(drug, 100);
        QCOMPARE(drug.pack1Price, std::optional(std::optional(4000.0)));
        QCOMPARE(drug.pack2Price, std::optional(std::optional(40000.0)));
    }

    void packsMustBeUsable_data()
    {
        QTest::addColumn<DrugsCompanion>("drug");
        QTest::addColumn<QStringList>("problems"); // "<field>: <text>"
        // Only pack 1 is filled here; rows that need a second pack add it to the returned copy.
        // The unit supplies the word used in the messages, and the barcode is there for the last
        // row to clash with.
        auto packs = [](std::optional<QString> name, std::optional<qint64> size,
                        std::optional<double> price) {
            DrugsCompanion d{.unit = QStringLiteral("tablet"), .barcode = std::optional<QString>("6001")};
            d.pack1Name = name;
            d.pack1Size = size;
            d.pack1Price = price;
            return d;
        };
        QTest::newRow("no packs") << packs({}, {}, {}) << QStringList{};
        QTest::newRow("a strip") << packs("strip", 10, 4500.0) << QStringList{};
        // One row can raise several problems, and they are expected in this order.
        QTest::newRow("a size alone")
            << packs({}, 10, {})
            << QStringList{"pack1Name: Name the pack, e.g. strip or box",
                           "pack1Price: Enter the pack's price, or a markup to work it out"};
        QTest::newRow("a pack of one")
            << packs("strip", 1, 500.0) << QStringList{"pack1Size: A pack holds 2 tablets or more"};
        QTest::newRow("no size") << packs("strip", {}, 500.0)
                                 << QStringList{"pack1Size: Enter how many tablets one holds"};
        // The plural counts as the same name as the base unit "tablet"; otherwise a typed "3
        // tablets" could mean either.
        QTest::newRow("named as the base")
            << packs("tablets", 10, 500.0)
            << QStringList{"pack1Name: Another unit of this drug is called tablets"};
        DrugsCompanion gap = packs({}, {}, {});
        gap.pack2Name = QStringLiteral("box");
        gap.pack2Size = qint64(100);
        // A markup of 0 is still a markup, so no missing price is reported beside the gap.
        gap.pack2Markup = 0.0;
        QTest::newRow("Pack 2 without Pack 1") << gap << QStringList{"pack2Name: Fill in Pack 1 first"};
        // Each pack has a valid size by itself; the problem lies in the order, 10 after 100.
        DrugsCompanion shrinking = packs("box", 100, 40000.0);
        shrinking.pack2Name = QStringLiteral("strip");
        shrinking.pack2Size = qint64(10);
        shrinking.pack2Price = 4500.0;
        QTest::newRow("Pack 2 smaller")
            << shrinking << QStringList{"pack2Size: Must hold more than Pack 1 (100 tablets)"};
        DrugsCompanion sameCode = packs("strip", 10, 4500.0);
        // The spaces must not hide the clash: without them the code equals the drug's own.
        sameCode.pack1Barcode = QStringLiteral(" 6001 ");
        QTest::newRow("the drug's own barcode")
            << sameCode << QStringList{"pack1Barcode: This barcode is the drug's own barcode already"};
    }
    void packsMustBeUsable()
    {
        QFETCH(DrugsCompanion, drug);
        QFETCH(QStringList, problems);
        QStringList found;
        // A problem names its field by position in the drug table's columns, so it is turned into
        // the field's name here to keep the expected texts readable.
        for (const PackRules::Problem& problem : PackRules::problems(drug))
            found << Drug::table().columns[problem.column].field + QStringLiteral(": ") + problem.text;
        QCOMPARE(found, problems);
    }
};

// Runs the tests on a core application, with no display needed. The include below brings in the
// meta-object code that Q_OBJECT requires for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(PackLevelsTest)
#include "pack_levels_test.moc"
