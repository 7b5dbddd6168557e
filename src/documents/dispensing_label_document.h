#pragma once

#include "documents/printable_document.h"

#include <QDate>
#include <QList>
#include <QPageLayout>
#include <QString>
#include <optional>

class PageCanvas;

// What the label on a dispensed container says.
struct DispensingLabel {
    QString patientName;
    QString drugName;
    QString strength; // "500 mg"; may be empty
    QString doseForm; // "Tablet"; may be empty
    qint64 quantity = 0;
    QString unit;       // the drug's unit ("piece", "bottle"); "piece" is not printed
    QString directions; // in full words
    QDate date;
    QString pharmacyName;
    QString pharmacyPhone;
    QString warning; // the drug's own warning ("May cause drowsiness"); may be empty

    bool operator==(const DispensingLabel&) const = default;
};

// The paper dispensing labels are printed on.
enum class LabelPaper {
    Label50x30, // one 50 x 30 mm label a page, on a label printer
    Roll58,     // one label a page of a 58 mm roll
    Roll80,     // one label a page of an 80 mm roll
    A4Sheet,    // 2 x 7 labels of 99 x 38 mm on an A4 sheet
};

namespace LabelPapers {
// In the order the settings offer them.
QList<LabelPaper> all();
// The texts of the settings screen: "Label 50 × 30 mm", "58 mm roll", "80 mm roll",
// "A4 sheet (2 × 7 labels)".
QString label(LabelPaper paper);
// The stored form: "label50x30", "roll58", "roll80", "a4sheet".
QString key(LabelPaper paper);
std::optional<LabelPaper> fromKey(const QString& key);
} // namespace LabelPapers

// Dispensing labels, one per dispensed line: the pharmacy's name and phone, the patient, the date,
// the drug with its strength and form, the quantity, the directions, the drug's warning and "Keep
// out of reach of children". The text shrinks (down to a readable least) so that long directions
// still fit the label.
class DispensingLabelDocument final : public PrintableDocument {
public:
    static constexpr int sheetColumns = 2;
    static constexpr int sheetRows = 7;
    static inline const QString childWarning = QStringLiteral("Keep out of reach of children");

    DispensingLabelDocument(QList<DispensingLabel> labels, LabelPaper paper);

    static QString jobName() { return QStringLiteral("Dispensing_Labels"); }
    LabelPaper paper() const { return m_paper; }
    const QList<DispensingLabel>& labels() const { return m_labels; }

    QPageLayout pageLayout() const override;
    bool keepsItsPaper() const override { return true; }
    std::unique_ptr<DocumentPages> layOut(const PageMetrics& metrics,
                                          WorkProgress* progress = nullptr) const override;
    int pageCount() const;
    void paintPage(PageCanvas& canvas, int index) const;

private:
    QList<DispensingLabel> m_labels;
    LabelPaper m_paper;
};
