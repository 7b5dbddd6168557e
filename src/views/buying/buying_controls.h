#pragma once

#include "util/futures.h"
#include "widgets/form_dialog.h"

#include <QPushButton>

#include <QFuture>
#include <QString>
#include <functional>
#include <optional>
#include <variant>

class QAbstractItemModel;
class QComboBox;
class QLabel;
class QTableView;
class QWidget;

// The small pieces the buying screens share: buttons, drop-downs and tables named for tests and
// assistive technology, and the frame of their dialogs.
namespace BuyingControls {

// kind: "" green, "secondary", "outlined", "text", "danger"; the accessible name is the text.
QPushButton* button(const QString& text, const QString& objectName, const QString& kind = {},
                    const QString& iconName = {}, QWidget* parent = nullptr);
// A drop-down named by its label (shown as its tooltip, for those without a visible one).
QComboBox* comboBox(const QString& label, const QString& objectName, QWidget* parent = nullptr);
// A read-only table of whole rows, one selected at a time.
QTableView* table(QAbstractItemModel* model, const QString& objectName, const QString& accessibleName,
                  QWidget* parent = nullptr);
// The widgets left to right, wrapping onto a new line when the window is narrow.
QWidget* row(const QList<QWidget*>& widgets, QWidget* parent = nullptr);
// A caption-styled line (totals, notes).
QLabel* note(const QString& objectName, QWidget* parent = nullptr);
// The row of the table's current index, or -1.
int currentRow(const QTableView* table);

} // namespace BuyingControls

// A form dialog of the buying screens: the store's refusal is shown in the dialog, which stays open
// with its entries; a success closes it.
class BuyingDialog : public FormDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BuyingDialog)
public:
    QString errorText() const;

protected:
    BuyingDialog(const QString& title, const QString& confirmText, QWidget* parent = nullptr);
    // The error line, placed where the form is at the call.
    void addErrorLine();
    void showError(const QString& text);
    // The entry as read (a value, or the message shown at the field); `valid` turns false on a message.
    template <class T>
    std::optional<T> readField(QWidget* field, const std::variant<T, QString>& read, bool& valid)
    {
        const QString* message = std::get_if<QString>(&read);
        valid &= showCheck(field, message ? *message : QString());
        return message ? std::nullopt : std::optional(std::get<T>(read));
    }
    // Runs the store's step: the confirming button waits meanwhile; done() runs on success before
    // the dialog is accepted.
    template <class T> void store(QFuture<T> future, std::function<void(const T&)> done);
    void store(QFuture<void> future, std::function<void()> done);

private:
    void finish(const QString& error);
    QLabel* m_error = nullptr;
};

template <class T> void BuyingDialog::store(QFuture<T> future, std::function<void(const T&)> done)
{
    confirmButton()->setEnabled(false);
    showError({});
    Futures::observe(
        future, this,
        [this, done = std::move(done)](const T& value) {
            done(value);
            accept();
        },
        [this](const QString& error) { finish(error); });
}

#include "documents/supplier_document.h"

namespace BuyingControls {
// Opens the document in the print and preview service (Print… and Save PDF there); a failure to
// show it is told in the window.
void preview(QWidget* context, SupplierDocument::Content content);
} // namespace BuyingControls
