#pragma once

#include "database/records.h"
#include "services/stock_entry.h"

#include <QDialog>

class FormField;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class UnitChoice;

// "Adjust Stock": takes units away from a batch or sets its stock to a counted figure (in any of
// its units, when it has packs), with a
// reason ("Damaged", "Expired", "Count correction", "Returned to supplier", or "Other" with a
// text). Follows the batch live, so the stock it judges against is the stock on the shelf; it
// closes only after the adjustment is stored.
class AdjustStockDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AdjustStockDialog)
public:
    explicit AdjustStockDialog(const Drug& drug, QWidget* parent = nullptr);

    StockEntry::AdjustmentEntries entries() const;
    QString fieldMessage(StockEntry::FieldMessage::Field field) const;
    QRadioButton* subtractChoice() const { return m_subtract; }
    QRadioButton* setToChoice() const { return m_setTo; }
    QLineEdit* quantityField() const { return m_quantity; }
    UnitChoice* unitField() const { return m_unit; }
    QComboBox* reasonField() const { return m_reason; }
    QLineEdit* otherField() const { return m_other; }
    QPushButton* saveButton() const { return m_save; }
    QString preview() const;

private:
    void follow(const std::optional<Drug>& drug);
    void updatePreview();
    void save();

    Drug m_drug;
    bool m_deleted = false;
    QLabel* m_stock = nullptr;
    QRadioButton* m_subtract = nullptr;
    QRadioButton* m_setTo = nullptr;
    QLineEdit* m_quantity = nullptr;
    UnitChoice* m_unit = nullptr;
    QComboBox* m_reason = nullptr;
    QLineEdit* m_other = nullptr;
    FormField* m_quantityField = nullptr;
    FormField* m_reasonField = nullptr;
    FormField* m_otherField = nullptr;
    QLabel* m_preview = nullptr;
    QPushButton* m_save = nullptr;
};
