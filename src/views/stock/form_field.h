#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// A field of the stock screens' forms: its label above (the field's buddy and accessible name),
// the field, and a red message under it that shows only while the entry is refused.
class FormField final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FormField)
public:
    FormField(const QString& label, QWidget* field, QWidget* parent = nullptr);

    QWidget* field() const { return m_field; }
    QString label() const;
    // A new label, which is the field's accessible name too.
    void setLabel(const QString& label);
    // An empty text hides the message and clears the field's error look.
    void setMessage(const QString& text);
    QString message() const;

private:
    QWidget* m_field = nullptr;
    QLabel* m_label = nullptr;
    QLabel* m_message = nullptr;
};
