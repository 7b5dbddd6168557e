#pragma once

#include "database/records.h"
#include "services/record_form.h"

#include <QDialog>
#include <QHash>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class ExpiryDatePicker;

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
    QWidget* editor(Drug::Column field) const { return m_editors.value(int(field)); }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* expiryButton() const;
    QPushButton* stockCardButton() const { return m_stockCard; }

Q_SIGNALS:
    // The drug was written (added or edited); the dialog closes next.
    void drugSaved(qint64 drugId);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildForm(const DrugForm& start);
    QWidget* buildEditor(int field, const DrugForm& start);
    QWidget* fieldGroup(int field, QWidget* editor);
    void fillCategories(const QList<DrugCategory>& categories);
    void openDatePicker(int field);
    void setDay(int field, const std::optional<QDateTime>& day);
    void showFieldMessages(const QList<FormEntries::Message>& messages);
    void save();

    std::optional<Drug> m_drug;
    QHash<int, QWidget*> m_editors; // by field (a Drug::Column)
    QHash<int, QVariant> m_picks;   // Pick and Date fields: the chosen id or day, or null
    QHash<int, QLabel*> m_messages; // by field, for the fields that can be refused
    QPushButton* m_save = nullptr;
    QPushButton* m_stockCard = nullptr;
    QString m_openedQuantity;
    QScrollArea* m_scroll = nullptr;
};
