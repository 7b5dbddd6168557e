#pragma once

#include "database/drug_list_row.h"
#include "database/records.h"

#include <QList>
#include <QWidget>

class QLineEdit;
class QListWidget;

// The keyboard-first way to name a batch: scan its barcode or type part of its name, batch number
// or generic name, move with Up and Down through the matches under the field, and press Enter (a
// scanner sends its own). A whole barcode, a drug's own or one of its packs', lists the batches that
// carry it.
class DrugPicker final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DrugPicker)
public:
    static constexpr int shownMatches = 6;

    explicit DrugPicker(QWidget* parent = nullptr);

    // The catalogue to search, as the live list delivers it.
    void setDrugs(const QList<DrugListRow>& drugs);
    const QList<DrugListRow>& drugs() const { return m_drugs; }
    QLineEdit* searchField() const { return m_search; }
    QList<Drug> matches() const { return m_found; }
    void clear();

Q_SIGNALS:
    // `level`: the unit whose barcode was scanned (0 the base unit, 1 to 3 a pack); -1 when the
    // drug was found by its texts.
    void drugChosen(const Drug& drug, int level);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void search();
    void choose(int row);

    QLineEdit* m_search = nullptr;
    QListWidget* m_matches = nullptr;
    QList<DrugListRow> m_drugs;
    QList<Drug> m_found;
    int m_scannedLevel = -1; // the unit of the barcode the matches were found by
};
