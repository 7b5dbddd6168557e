// Which paper a printer's driver prints a page on.
#include "platform/printer_paper.h"

#include <QTest>

namespace {

// ExactMatch keeps the measures as given; a looser match could turn a size near a standard page
// into that page.
QPageSize mm(double width, double height, const QString& key = {})
{
    return QPageSize(QSizeF(width, height), QPageSize::Millimeter, key, QPageSize::ExactMatch);
}

const QPageSize receipt80 = mm(80, 128);
// One width in two lengths, so the tests can see which length is picked: 128 mm goes on 297, and
// 900 mm needs 3276.
const QList<QPageSize> rolls80{mm(80, 297), mm(80, 3276)};

} // namespace

// Works on paper lists written out here, without a printer. The rows of choose give the wanted
// page, the driver's list and whether it takes custom sizes, and check both the kind of the answer
// and its size.
class PrinterPaperTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void choose_data()
    {
        QTest::addColumn<QPageSize>("wanted");
        QTest::addColumn<QList<QPageSize>>("listed");
        QTest::addColumn<bool>("custom");
        QTest::addColumn<PaperChoice::Kind>("kind");
        QTest::addColumn<QSizeF>("sizeMm");
        using K = PaperChoice::Kind;
        QTest::newRow("custom sizes: its own page") << receipt80 << QList<QPageSize>{QPageSize(QPageSize::A4)}
                                                    << true << K::AsWanted << QSizeF(80, 128);
        QTest::newRow("fixed rolls: the shortest that holds it")
            << receipt80 << rolls80 << false << K::Listed << QSizeF(80, 297);
        QTest::newRow("fixed rolls: a long receipt")
            << mm(80, 900) << rolls80 << false << K::Listed << QSizeF(80, 3276);
        // 3500 mm exceeds both rolls, yet the answer is Listed and not Missing: the width decides
        // whether there is paper at all.
        QTest::newRow("fixed rolls: longer than any, the tallest")
            << mm(80, 3500) << rolls80 << false << K::Listed << QSizeF(80, 3276);
        // Custom sizes are allowed here, and the listed page still comes before a custom one of
        // the same measures.
        QTest::newRow("a listed size is the driver's own")
            << mm(80, 297) << rolls80 << true << K::Listed << QSizeF(80, 297);
        QTest::newRow("a width within a millimetre")
            << mm(79.5, 128) << rolls80 << false << K::Listed << QSizeF(80, 297);
        // With Missing the answer keeps the size that was asked for.
        QTest::newRow("no roll of the width")
            << mm(58, 128) << rolls80 << false << K::Missing << QSizeF(58, 128);
        QTest::newRow("A4 on an A4 printer")
            << QPageSize(QPageSize::A4)
            << QList<QPageSize>{QPageSize(QPageSize::Letter), QPageSize(QPageSize::A4)} << false << K::Listed
            << QSizeF(210, 297);
        QTest::newRow("A4 on a roll printer")
            << QPageSize(QPageSize::A4) << rolls80 << false << K::Missing << QSizeF(210, 297);
        // An empty list does not count as missing paper, even without custom sizes, so such a
        // printer still gets the page as wanted.
        QTest::newRow("a driver that lists nothing")
            << receipt80 << QList<QPageSize>{} << false << K::AsWanted << QSizeF(80, 128);
    }
    void choose()
    {
        QFETCH(QPageSize, wanted);
        QFETCH(QList<QPageSize>, listed);
        QFETCH(bool, custom);
        QFETCH(PaperChoice::Kind, kind);
        QFETCH(QSizeF, sizeMm);
        PrinterPapers papers;
        papers.listed = listed;
        papers.acceptsCustom = custom;
        const PaperChoice choice = PaperChoice::choose(wanted, papers);
        QCOMPARE(choice.kind, kind);
        const QSizeF size = choice.size.size(QPageSize::Millimeter);
        // The comparison is strict, so a returned width of 79.5 mm would fail against 80: the row
        // within a millimetre proves that the roll's own size comes back.
        QVERIFY2(qAbs(size.width() - sizeMm.width()) < 0.5 && qAbs(size.height() - sizeMm.height()) < 0.5,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    }

    void customSizesWithinTheDriversBounds()
    {
        PrinterPapers papers;
        papers.listed = rolls80;
        papers.acceptsCustom = true;
        papers.customMinMm = QSizeF(50, 50);
        // The width limit equals the receipt's 80 mm, so the first check also shows that the limit
        // itself is allowed. A length of 1500 mm is over 1000, and 297 is too short for it, which
        // leaves 3276.
        papers.customMaxMm = QSizeF(80, 1000);
        QCOMPARE(PaperChoice::choose(receipt80, papers).kind, PaperChoice::Kind::AsWanted);
        // Longer than the driver takes: the roll it lists.
        QCOMPARE(PaperChoice::choose(mm(80, 1500), papers).size.size(QPageSize::Millimeter).height(), 3276.0);
    }

    void theMissingPaperIsNamed()
    {
        // A size without a standard name is told by its width alone, a standard page by its name.
        QCOMPARE(PaperChoice::missingText(mm(80, 128)), QStringLiteral("This printer has no 80 mm paper"));
        QCOMPARE(PaperChoice::missingText(QPageSize(QPageSize::A4)),
                 QStringLiteral("This printer has no A4 paper"));
    }
};

QTEST_MAIN(PrinterPaperTest)
#include "printer_paper_test.moc"
