// Dispensing labels read back from their PDF on every paper.
#include "documents/dispensing_label_document.h"
#include "support/document_readers.h"

#include <QTest>

Q_DECLARE_METATYPE(LabelPaper)

namespace {

DispensingLabel label(const QString& patient, const QString& directions, const QString& warning = {})
{
    return DispensingLabel{.patientName = patient,
                           .drugName = QStringLiteral("Amoxicillin"),
                           .strength = QStringLiteral("500 mg"),
                           .doseForm = QStringLiteral("Capsule"),
                           .quantity = 21,
                           .unit = QStringLiteral("piece"),
                           .directions = directions,
                           .date = QDate(2027, 1, 4),
                           .pharmacyName = QStringLiteral("Kisenyi Community Pharmacy"),
                           .pharmacyPhone = QStringLiteral("+256 772 123456"),
                           .warning = warning};
}

// The text of the PDF with its layout's blanks and line breaks folded into single spaces.
QString flatText(const QByteArray& pdf)
{
    return Readers::pdfText(pdf).simplified();
}

} // namespace

class DispensingLabelDocumentTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyPaperCarriesTheWholeLabel_data()
    {
        QTest::addColumn<LabelPaper>("paper");
        QTest::addColumn<QSizeF>("pageMm");
        QTest::newRow("label printer") << LabelPaper::Label50x30 << QSizeF(50, 30);
        QTest::newRow("58 mm roll") << LabelPaper::Roll58 << QSizeF(58, 40);
        QTest::newRow("80 mm roll") << LabelPaper::Roll80 << QSizeF(80, 50);
        QTest::newRow("A4 sheet") << LabelPaper::A4Sheet << QSizeF(210, 297);
    }
    void everyPaperCarriesTheWholeLabel()
    {
        QFETCH(LabelPaper, paper);
        QFETCH(QSizeF, pageMm);
        const DispensingLabelDocument document(
            {label("Nakato Sarah", "Take 1 capsule three times a day for 7 days", "May cause drowsiness")},
            paper);
        const QByteArray pdf = document.pdfBytes();
        QCOMPARE(Readers::pdfPageCount(pdf), 1);
        const QSizeF size = Readers::pdfPageSize(pdf) * 25.4 / 72.0;
        QVERIFY2(qAbs(size.width() - pageMm.width()) < 0.5 && qAbs(size.height() - pageMm.height()) < 0.5,
                 qPrintable(QStringLiteral("%1 x %2 mm").arg(size.width()).arg(size.height())));
        QString missing;
        QVERIFY2(Readers::inOrder(flatText(pdf),
                                  {"Kisenyi Community Pharmacy", "Tel: +256 772 123456", "Nakato Sarah",
                                   "04/01/2027", "Amoxicillin 500 mg Capsule", "Qty: 21",
                                   "Take 1 capsule three times a day for 7 days", "May cause drowsiness",
                                   "Keep out of reach of children"},
                                  &missing),
                 qPrintable(missing));
        Readers::pdfToPng(pdf, QStringLiteral("dispensing-label-") + LabelPapers::key(paper), 200);
    }

    // Long directions shrink the text rather than run off the small label; the foot stays on it.
    void longDirectionsStayOnTheLabel()
    {
        const QString directions = QStringLiteral(
            "Take 2 tablets four times a day after food for 14 days, then 1 tablet twice a day for 7 days; "
            "finish the course even if you feel better");
        const QByteArray pdf =
            DispensingLabelDocument({label("Okello John", directions)}, LabelPaper::Label50x30).pdfBytes();
        QCOMPARE(Readers::pdfPageCount(pdf), 1);
        QVERIFY(flatText(pdf).contains(
            "finish the course even if you feel better Keep out of reach of children"));
        const QRectF foot = Readers::pdfWordBox(pdf, "children");
        QVERIFY(!foot.isNull());
        QVERIFY2(foot.bottom() <= 30 * 72.0 / 25.4, qPrintable(QString::number(foot.bottom())));
    }

    // Fourteen labels a sheet; the fifteenth starts the next one. The piece is not named as a unit,
    // a bottle is; a name that already says its strength does not say it twice.
    void a4SheetsAndUnits()
    {
        QList<DispensingLabel> labels;
        for (int i = 1; i <= 15; ++i)
            labels << label(QStringLiteral("Patient %1").arg(i), QStringLiteral("Take 1 tablet at night"));
        labels[14].drugName = QStringLiteral("Amoxicillin 500mg");
        labels[14].unit = QStringLiteral("bottle");
        const QByteArray pdf = DispensingLabelDocument(labels, LabelPaper::A4Sheet).pdfBytes();
        QCOMPARE(Readers::pdfPageCount(pdf), 2);
        const QStringList pages = Readers::pdfText(pdf).split(QLatin1Char('\f'));
        QCOMPARE(pages[0].count("Keep out of reach of children"), 14);
        QVERIFY(pages[1].simplified().contains("Amoxicillin 500mg Capsule"));
        QVERIFY(pages[1].contains("Qty: 21 bottle"));
        QVERIFY(!pages[0].contains("piece"));
    }

    void papersKeepTheirKeys()
    {
        for (LabelPaper paper : LabelPapers::all())
            QCOMPARE(LabelPapers::fromKey(LabelPapers::key(paper)), paper);
        QCOMPARE(LabelPapers::fromKey("a5"), std::nullopt);
    }
};

QTEST_MAIN(DispensingLabelDocumentTest)
#include "dispensing_label_document_test.moc"
