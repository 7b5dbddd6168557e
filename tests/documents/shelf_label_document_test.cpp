// Shelf labels: the Code 128 symbols libzint draws for them, and the labels read back from the
// PDF on both layouts.
#include "documents/code128.h"
#include "documents/shelf_label_document.h"
#include "support/document_readers.h"

#include <QPainter>
#include <QTest>

namespace {

ShelfLabel label(const QString& name, const QString& barcode)
{
    return ShelfLabel{.name = name,
                      .unit = QStringLiteral("Tablet"),
                      .price = 12500,
                      .batchNumber = QStringLiteral("PN-2291"),
                      .expiryDate = QDateTime(QDate(2027, 3, 31), QTime(0, 0)),
                      .barcode = barcode};
}

// The pages of a PDF's text.
QStringList pages(const QByteArray& pdf)
{
    QStringList out = Readers::pdfText(pdf).split(QLatin1Char('\f'));
    if (!out.isEmpty() && out.last().trimmed().isEmpty())
        out.removeLast();
    return out;
}

} // namespace

class ShelfLabelDocumentTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void code128Symbols_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("internal code") << "QP000042";
        QTest::newRow("EAN-13 digits") << "5012345678900";
        QTest::newRow("mixed case and punctuation") << "Batch-7/a b";
        QTest::newRow("Latin-1 letter") << QStringLiteral("Caf\u00e9");
    }
    void code128Symbols()
    {
        QFETCH(QString, text);
        const Code128 symbol(text);
        QCOMPARE(symbol.text(), text);
        QVERIFY(!symbol.bars().isEmpty());
        // Bars stay inside the symbol, clear of the quiet zones, and all reach the full height.
        for (const QRectF& bar : symbol.bars()) {
            QVERIFY(bar.left() >= 10 && bar.right() <= symbol.modules() - 10);
            QCOMPARE(bar.top(), 0.0);
            QCOMPARE(bar.height(), 1.0);
        }
        // Painted at a size, the image holds both black bars and white space, and white edges.
        const QImage image = symbol.image(QSize(int(symbol.modules()) * 3, 40));
        QCOMPARE(image.pixelColor(0, 20), QColor(Qt::white));
        QCOMPARE(image.pixelColor(image.width() - 1, 20), QColor(Qt::white));
        int black = 0;
        for (int x = 0; x < image.width(); ++x)
            black += image.pixelColor(x, 20) == QColor(Qt::black);
        QVERIFY(black > image.width() / 5 && black < image.width() * 4 / 5);
    }

    void textsCode128CannotCarryAreRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("outside Latin-1") << QStringLiteral("\u0416\u20ac");
        QTest::newRow("far too long") << QString(400, QLatin1Char('A'));
    }
    void textsCode128CannotCarryAreRefused()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(BarcodeError, Code128{text});
    }

    void a4SheetHoldsThreeByEightLabels()
    {
        // 25 copies of one drug fill a sheet and start the next; a drug with no barcode prints
        // its texts without bars.
        const ShelfLabelDocument document({label(QStringLiteral("Panadol Extra"), QStringLiteral("QP000042")),
                                           label(QStringLiteral("Vitamin C"), QString())},
                                          LabelLayout::A4Sheet, 25);
        const QByteArray pdf = document.pdfBytes();
        QCOMPARE(Readers::pdfPageSize(pdf).toSize(), QSize(595, 842));
        const QStringList text = pages(pdf);
        QCOMPARE(text.size(), 3);
        QCOMPARE(text[0].count(QStringLiteral("Panadol Extra")), 24);
        QCOMPARE(text[0].count(QStringLiteral("QP000042")), 24);
        QCOMPARE(text[1].count(QStringLiteral("Panadol Extra")), 1);
        QCOMPARE(text[1].count(QStringLiteral("Vitamin C")), 23);
        QCOMPARE(text[2].count(QStringLiteral("Vitamin C")), 2);
        for (const char* needle : {"UGX 12,500", "Tablet", "Batch PN-2291", "Exp 31/03/2027"})
            QCOMPARE(text[0].count(QLatin1String(needle)), 24);
    }

    void labelPrinterPrintsOneLabelAPage()
    {
        const ShelfLabelDocument document(
            {label(QStringLiteral("Amoxil 500mg"), QStringLiteral("5012345678900"))},
            LabelLayout::LabelPrinter, 2);
        const QByteArray pdf = document.pdfBytes();
        const QSizeF size = Readers::pdfPageSize(pdf);
        QCOMPARE(qRound(size.width() * 25.4 / 72), 50);
        QCOMPARE(qRound(size.height() * 25.4 / 72), 30);
        const QStringList text = pages(pdf);
        QCOMPARE(text.size(), 2);
        for (const QString& page : text) {
            QString missing;
            QVERIFY2(Readers::inOrder(
                         page,
                         {"Amoxil 500mg", "UGX 12,500", "Batch PN-2291", "Exp 31/03/2027", "5012345678900"},
                         &missing),
                     qPrintable(missing + QStringLiteral(" in ") + page));
        }
    }
};

QTEST_MAIN(ShelfLabelDocumentTest)
#include "shelf_label_document_test.moc"
