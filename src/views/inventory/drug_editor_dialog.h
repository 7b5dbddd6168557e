#pragma once

#include "database/operations_suppliers.h"
#include "database/records.h"
#include "services/record_form.h"

#include <QDialog>
#include <optional>

class QPushButton;
class QScrollArea;
class RecordFormWidget;

// The drug editor: "Add New Drug" without a drug, "Edit Drug" with one. Its fields are the drug's
// description's editor fields (DrugForm::fields()), each with its label and rule, laid out by form
// row. It checks the entries when the save button is pressed, builds one DrugsCompanion from them
// (DrugForm) and saves it with its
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
    QString fieldMessage(Drug::Column field) const;
    // The editor of a field: a QLineEdit, a QComboBox (Pick, Choice) or the day's button (Date).
    QWidget* editor(Drug::Column field) const;
    QPushButton* saveButton() const { return m_save; }
    QPushButton* expiryButton() const;
    QPushButton* stockCardButton() const { return m_stockCard; }

Q_SIGNALS:
    // The drug was written (added or edited); the dialog closes next.
    void drugSaved(qint64 drugId);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fillCategories(const QList<DrugCategory>& categories);
    // Pack prices with a markup show the price that the selling price gives them, and cannot be typed.
    void followPackPrices();
    // The supplier field offers the active suppliers as it is typed (a name of none makes a new
    // supplier); choosing one fills an empty contact with its phone or e-mail.
    void offerSuppliers(const QList<Supplier>& suppliers);
    void save();

    std::optional<Drug> m_drug;
    RecordFormWidget* m_form = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_stockCard = nullptr;
    QString m_openedQuantity;
    QList<Supplier> m_suppliers;
    QScrollArea* m_scroll = nullptr;
};
