#pragma once

#include "database/records.h"
#include "services/drug_form.h"

#include <QDialog>
#include <QHash>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class ExpiryDatePicker;

// The drug editor: "Add New Drug" without a drug, "Edit Drug" with one. It checks the entries when
// the save button is pressed, builds one DrugsCompanion from them (DrugForm) and saves it with its
// stock movement ("Opening stock" for a new drug with stock, an adjustment for a changed quantity);
// the inventory lists refresh through their live queries. It closes only after a successful save.
// In edit mode it also opens the batch's stock card.
class DrugEditorDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DrugEditorDialog)
public:
    static constexpr int dialogWidth = 600;

    explicit DrugEditorDialog(std::optional<Drug> drug, QWidget* parent = nullptr);

    bool isEditing() const { return m_drug.has_value(); }
    // The entries as they stand now.
    DrugForm entries() const;
    // The message under a checked field; empty when it passed (or no save was tried yet).
    QString fieldMessage(DrugForm::Field field) const;
    QPushButton* saveButton() const { return m_save; }
    QPushButton* expiryButton() const { return m_expiry; }
    QPushButton* stockCardButton() const { return m_stockCard; }

Q_SIGNALS:
    // The drug was written (added or edited); the dialog closes next.
    void drugSaved(qint64 drugId);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildForm();
    QWidget* fieldGroup(const QString& label, QWidget* field,
                        std::optional<DrugForm::Field> checked = std::nullopt);
    QLineEdit* lineEdit(const QString& objectName, const QString& placeholder);
    void fillCategories(const QList<DrugCategory>& categories);
    void openDatePicker();
    void setExpiryDate(const QDateTime& day);
    void showFieldMessages(const QList<DrugForm::FieldMessage>& messages);
    void save();

    std::optional<Drug> m_drug;
    std::optional<QDateTime> m_expiryDate;
    std::optional<qint64> m_categoryId;

    QLineEdit* m_name = nullptr;
    QLineEdit* m_genericName = nullptr;
    QComboBox* m_category = nullptr;
    QLineEdit* m_batchNumber = nullptr;
    QLineEdit* m_quantity = nullptr;
    QComboBox* m_unit = nullptr;
    QLineEdit* m_reorderLevel = nullptr;
    QLineEdit* m_buyingPrice = nullptr;
    QLineEdit* m_sellingPrice = nullptr;
    QPushButton* m_expiry = nullptr;
    QLineEdit* m_barcode = nullptr;
    QLineEdit* m_supplier = nullptr;
    QLineEdit* m_supplierContact = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_stockCard = nullptr;
    QString m_openedQuantity;
    QScrollArea* m_scroll = nullptr;
    QHash<int, QLabel*> m_messages;       // by DrugForm::Field
    QHash<int, QWidget*> m_checkedFields; // by DrugForm::Field
};
