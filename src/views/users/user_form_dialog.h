#pragma once

#include <QDialog>
#include <QHash>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The frame shared by the account dialogs: a heading, a form of labelled fields that scrolls when
// the window is low, and "Cancel" beside the confirming button. Fields are checked only when the
// confirming button is pressed; each failing field then shows its message beneath it (and a red
// outline) until the next press. Shown with DialogOverlay.
class UserFormDialog : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UserFormDialog)
public:
    QPushButton* confirmButton() const { return m_confirm; }
    // The message shown beneath a field, empty when it passed.
    QString messageOf(const QWidget* field) const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

protected:
    // kind: the button's style ("" green, "secondary" blue, "warning" orange, "danger" red).
    UserFormDialog(const QString& title, int width, const QString& confirmText, const QString& confirmKind,
                   QWidget* parent = nullptr);

    QLineEdit* addTextField(const QString& label, const QString& objectName, const QString& iconName,
                            const QString& text = {}, bool masked = false);
    // The three roles, each behind a dot in its colour, set to `role`. A stored role that is none of
    // the three is offered too (with a grey dot), so that saving other details never changes it.
    QComboBox* addRoleChoice(const QString& role);

    // Shows or clears the field's message; true when the message is empty.
    bool showCheck(QWidget* field, const QString& message);

    // Runs when the confirming button is pressed.
    virtual void submit() = 0;

    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* addFieldGroup(const QString& label, QWidget* field, const QString& objectName);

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
