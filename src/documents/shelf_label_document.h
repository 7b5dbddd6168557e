#pragma once

#include "database/records.h"
#include "documents/printable_document.h"

#include <QDateTime>
#include <QList>
#include <QString>

class PageCanvas;

// What one shelf label shows.
struct ShelfLabel {
    QString name;
    QString unit;
    double price = 0;
    QString batchNumber;
    QDateTime expiryDate;
    QString barcode; // no bars when empty

    // The label of one of the drug's units: its base unit (level 0, at the selling price under the
    // drug's barcode), or a pack: "box of 100 tab" at the pack's price under the pack's barcode.
    static ShelfLabel fromDrug(const Drug& drug, int level = 0);
};

enum class LabelLayout {
    A4Sheet,      // 3 x 8 labels of 70 x 37 mm on an A4 sheet
    LabelPrinter, // one 50 x 30 mm label per page, for roll label printers
};

// Shelf labels: the drug's name, its unit and price ("UGX 12,500"), batch and expiry, and its
// barcode as Code 128 with the code written under the bars. Each label is repeated `copies` times
// in a row; the A4 sheet fills its grid row by row and starts a new sheet when full.
class ShelfLabelDocument final : public PrintableDocument {
public:
    static constexpr int sheetColumns = 3;
    static constexpr int sheetRows = 8;

    ShelfLabelDocument(QList<ShelfLabel> labels, LabelLayout layout, int copies = 1);

    static QString jobName() { return QStringLiteral("Shelf_Labels"); }
    LabelLayout layout() const { return m_layout; }
    int labelCount() const { return int(m_labels.size()) * m_copies; }

    QPageLayout pageLayout() const override;
    bool keepsItsPaper() const override { return true; }
    std::unique_ptr<DocumentPages> layOut(const PageMetrics& metrics,
                                          WorkProgress* progress = nullptr) const override;
    int pageCount() const;
    // Paints the labels of page `index` (from 0).
    void paintPage(PageCanvas& canvas, int index) const;

private:
    QList<ShelfLabel> m_labels;
    LabelLayout m_layout;
    int m_copies = 1;
};
