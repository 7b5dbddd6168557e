#pragma once

#include "database/records.h"
#include "documents/shelf_label_document.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

// "Print Shelf Labels": the drugs chosen in the inventory, whether drugs without a barcode get
// the pharmacy's own code first, the layout (an A4 sheet or a label printer), which units of drugs
// sold in packs get labels, and the copies of each label; Print stores the codes (one step) and
// opens the labels in the print preview.
class ShelfLabelsDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShelfLabelsDialog)
public:
    enum class LabelUnits { Base, Packs, Every };

    explicit ShelfLabelsDialog(QList<Drug> drugs, QWidget* parent = nullptr);

    QCheckBox* assignBox() const { return m_assign; }
    QComboBox* layoutBox() const { return m_layout; }
    QComboBox* unitsBox() const { return m_units; }
    QSpinBox* copiesBox() const { return m_copies; }
    QPushButton* printButton() const { return m_print; }
    LabelLayout chosenLayout() const;

private:
    void print();
    void printLabels(const QList<Drug>& drugs);

    QList<Drug> m_drugs;
    QCheckBox* m_assign = nullptr;
    QComboBox* m_layout = nullptr;
    QComboBox* m_units = nullptr;
    QSpinBox* m_copies = nullptr;
    QPushButton* m_print = nullptr;
};
