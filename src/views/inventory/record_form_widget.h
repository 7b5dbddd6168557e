#pragma once

#include "services/record_form.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QVariant>
#include <QWidget>
#include <optional>

class QLabel;

// The fields of a record's editor, made from the record's description: one field per entry of
// the form (FormEntries::fields()), under its label ("Drug Name *" when required), with its rule
// (digits only, a drop-down of the choices or of the rows to pick, a day picked in a calendar),
// laid out by form row; a field whose entry a save can refuse has a message line under it. The
// dialog around it decides what a save does.
class RecordFormWidget final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordFormWidget)
public:
    explicit RecordFormWidget(const FormEntries& start, QWidget* parent = nullptr);

    // The entries as they stand now.
    FormEntries entries() const;
    // The editor of a field: a QLineEdit, a QComboBox (Pick, Choice) or the day's button (Date),
    // named after the record's field ("batchNumberField").
    QWidget* editor(int field) const { return m_editors.value(field); }
    // The rows a Pick field offers, as (name, id); the picked id stays picked when it is among them.
    void setPickRows(int field, const QList<QPair<QString, QVariant>>& rows);
    // The message under a field; empty when it passed (or no save was tried yet).
    QString message(int field) const;
    // Shows these messages under their fields and clears the others.
    void showMessages(const QList<FormEntries::Message>& messages);

private:
    const ColumnInfo& column(int field) const { return m_start.table().columns[field]; }
    QWidget* buildEditor(int field);
    QWidget* fieldGroup(int field, QWidget* editor);
    void openDatePicker(int field);
    void setDay(int field, const std::optional<QDateTime>& day);

    FormEntries m_start;
    QHash<int, QWidget*> m_editors;
    QHash<int, QVariant> m_picks; // Pick and Date fields: the chosen id or day, or null
    QHash<int, QLabel*> m_messages;
};
