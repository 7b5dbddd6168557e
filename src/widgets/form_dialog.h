#pragma once

#include <QDialog>
#include <QHash>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The frame of the form dialogs (accounts, voids, returns): a heading, a form of labelled fields
// that scrolls when the window is low, and "Cancel" beside the confirming button. Fields are checked only
// when the confirming button is pressed; each failing field then shows its message beneath it (and a red
// outline) until the next press. Shown with DialogOverlay.
class FormDialog : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FormDialog)
public:
    QPushButton* confirmButton() const { return m_confirm; }
    // The message shown beneath a field, empty when it passed.
    QString messageOf(const QWidget* field) const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

protected:
    // kind: the button's style ("" green, "secondary" blue, "warning" orange, "danger" red).
    FormDialog(const QString& title, int width, const QString& confirmText, const QString& confirmKind,
               QWidget* parent = nullptr);

    QLineEdit* addTextField(const QString& label, const QString& objectName, const QString& iconName,
                            const QString& text = {}, bool masked = false);
    // Any other control under its label, with room for its message; the field's objectName
    // ends in "Field".
    QWidget* addFieldGroup(const QString& label, QWidget* field, const QString& objectName);
    // A widget in the form without a label of its own (a note, a table).
    void addFormWidget(QWidget* widget);
    // Two field groups already added (as addFieldGroup gives them) share one row, half each.
    void placeSideBySide(QWidget* first, QWidget* second);
    // Room between the form's groups (14 unless set): a tall form fits a low window with less.
    void setFormSpacing(int spacing);

    // Shows or clears the field's message; true when the message is empty.
    bool showCheck(QWidget* field, const QString& message);

    // Runs when the confirming button is pressed.
    virtual void submit() = 0;

    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_width;
    QLabel* m_title = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_form = nullptr;
    QVBoxLayout* m_formLayout = nullptr;
    QWidget* m_buttons = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_confirm = nullptr;
    QWidget* m_lastField = nullptr;
    QHash<const QWidget*, QLabel*> m_messages;
};
