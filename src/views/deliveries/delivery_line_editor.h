#pragma once

#include "database/drug_list_row.h"
#include "services/stock_entry.h"
#include "views/deliveries/delivery_lines_model.h"

#include <QHash>
#include <QWidget>
#include <optional>

class DrugPicker;
class FormField;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class UnitChoice;

// The entry of one delivery line, all by keyboard: scan or search the drug and press Enter, pick
// the batch (its batches of the same name, or "New batch" with its own number, expiry and
// prices), type the quantity (of a drug with packs: in the unit chosen, its largest pack at
// first, or a mix such as "2 box 5 strip") and press Enter; the line goes to the delivery and the
// search takes the focus for the next one.
class DeliveryLineEditor final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeliveryLineEditor)
public:
    static inline const QString newBatchChoice = QStringLiteral("New batch…");

    // `lines` tells the new batch numbers already typed into this delivery.
    explicit DeliveryLineEditor(const DeliveryLinesModel* lines, QWidget* parent = nullptr);

    void setCatalogue(const QList<DrugListRow>& drugs);
    // The units on order by drug name, named beside the chosen drug.
    void setOnOrder(const QHash<QString, qint64>& units) { m_onOrder = units; }
    QString chosenText() const;
    // `level`: the unit to receive in (the one whose barcode was scanned); -1: the largest pack.
    void chooseDrug(const Drug& drug, int level = -1);
    // Takes a line of the order to be confirmed: its drug, units and cost, as a new batch whose
    // number and expiry are typed next. False when the drug is no longer in the catalogue.
    bool confirm(const DeliveryEntry& entry);
    // Starts over for the next line and puts the focus in the search.
    void reset();

    DrugPicker* picker() const { return m_picker; }
    std::optional<Drug> chosenDrug() const { return m_drug; }
    QComboBox* batchField() const { return m_batch; }
    QLineEdit* quantityField() const { return m_quantity; }
    UnitChoice* unitField() const { return m_unit; }
    QLineEdit* batchNumberField() const { return m_batchNumber; }
    QLineEdit* expiryField() const { return m_expiry; }
    QLineEdit* buyingPriceField() const { return m_buyingPrice; }
    QLineEdit* sellingPriceField() const { return m_sellingPrice; }
    QPushButton* addButton() const { return m_add; }
    QString fieldMessage(StockEntry::FieldMessage::Field field) const;
    bool isNewBatch() const;

Q_SIGNALS:
    void lineAdded(const DeliveryEntry& entry);

private:
    void fillBatches();
    void onBatchChosen();
    void onUnitChosen();
    void addLine();
    void advance(QLineEdit* from);
    FormField* fieldOf(StockEntry::FieldMessage::Field field) const;

    const DeliveryLinesModel* m_lines;
    QList<DrugListRow> m_catalogue;
    QHash<QString, qint64> m_onOrder;
    std::optional<Drug> m_drug; // the drug as searched
    QList<Drug> m_batches;      // its batches of the same name, in the drop-down's order
    DrugPicker* m_picker = nullptr;
    QLabel* m_chosen = nullptr;
    QWidget* m_lineRow = nullptr;
    QWidget* m_newBatchRow = nullptr;
    QComboBox* m_batch = nullptr;
    QLineEdit* m_quantity = nullptr;
    UnitChoice* m_unit = nullptr;
    qint64 m_offeredSize = 1; // the unit whose cost the buying price was filled with
    QLineEdit* m_batchNumber = nullptr;
    QLineEdit* m_expiry = nullptr;
    QLineEdit* m_buyingPrice = nullptr;
    QLineEdit* m_sellingPrice = nullptr;
    QPushButton* m_add = nullptr;
    FormField* m_drugField = nullptr;
    FormField* m_quantityField = nullptr;
    FormField* m_unitField = nullptr;
    FormField* m_batchNumberField = nullptr;
    FormField* m_expiryField = nullptr;
    FormField* m_buyingField = nullptr;
    FormField* m_sellingField = nullptr;
};
