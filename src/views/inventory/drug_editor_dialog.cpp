#include "views/inventory/drug_editor_dialog.h"

#include "config/app_theme.h"
#include "database/app_database.h"
#include "database/operations_stock.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "util/clock.h"
#include "util/formatting.h"
#include "util/futures.h"
#include "views/inventory/expiry_date_picker.h"
#include "views/stock/stock_card_dialog.h"
#include "widgets/message_bar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A day's button looks like the text fields beside it.
const QString dayFieldStyle = QStringLiteral(
    "QPushButton { background: white; color: %1; border: 1px solid #BDBDBD; border-radius: 10px; "
    "padding: 9px 12px; text-align: left; font-weight: 400; }"
    "QPushButton:hover { border-color: %2; background: white; }"
    "QPushButton:focus { border: 2px solid %3; padding: 8px 11px; }");

const ColumnInfo& description(int field)
{
    return Drug::table().columns[field];
}

// The fields whose entry a save can refuse, with a message under them.
bool canBeRefused(const ColumnInfo& field)
{
    return (field.required && field.editor != EditorRule::Date) || field.editor == EditorRule::WholeNumber ||
           field.editor == EditorRule::Money;
}

} // namespace

DrugEditorDialog::DrugEditorDialog(std::optional<Drug> drug, QWidget* parent)
    : QDialog(parent), m_drug(std::move(drug))
{
    setObjectName(QStringLiteral("drugEditorDialog"));
    const QString title = isEditing() ? QStringLiteral("Edit Drug") : QStringLiteral("Add New Drug");
    setWindowTitle(title);
    setModal(true);
    setFixedWidth(dialogWidth);

    const DrugForm start = isEditing() ? DrugForm::of(*m_drug) : DrugForm::forAdd();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 20, 0, 16);
    layout->setSpacing(12);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setContentsMargins(24, 0, 24, 0);
    AppTheme::setStyleProperty(heading, "textStyle", QStringLiteral("title"));
    layout->addWidget(heading);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("drugFormScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, #drugForm { background: white; }"));
    m_scroll->setWidget(buildForm(start));
    layout->addWidget(m_scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(24, 0, 24, 0);
    if (isEditing()) {
        m_stockCard =
            new QPushButton(AppTheme::icon(QStringLiteral("history"), QColor::fromRgb(AppTheme::primary), 18),
                            QStringLiteral("Stock Card"), this);
        m_stockCard->setObjectName(QStringLiteral("stockCardButton"));
        m_stockCard->setAccessibleName(QStringLiteral("Stock Card"));
        m_stockCard->setProperty("kind", QStringLiteral("text"));
        m_stockCard->setAutoDefault(false);
        connect(m_stockCard, &QPushButton::clicked, this,
                [this] { StockCardDialog::open(m_drug->id, this); });
        buttons->addWidget(m_stockCard);
    }
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("kind", QStringLiteral("text"));
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    cancel->setAutoDefault(false);
    const QString saveText = isEditing() ? QStringLiteral("Update") : QStringLiteral("Add Drug");
    m_save = new QPushButton(saveText, this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setAccessibleName(saveText);
    m_save->setAutoDefault(false);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &DrugEditorDialog::save);

    m_openedQuantity = start.text(Drug::Column::quantity);

    // The categories arrive from the live list; until then the drop-down is empty.
    AppContext::instance().database().watchAllCategories().listen(
        this, [this](const QList<DrugCategory>& categories) { fillCategories(categories); });

    // Tall forms scroll inside a dialog that fits the window.
    const QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
    const int available =
        host ? host->height() - 48 : (screen() ? screen()->availableGeometry().height() - 80 : 800);
    const int wanted = m_scroll->widget()->sizeHint().height() + 140;
    resize(dialogWidth, qMax(320, qMin(wanted, available)));
    if (QWidget* first = m_editors.value(start.fields().value(0)))
        first->setFocus();
}

QWidget* DrugEditorDialog::fieldGroup(int field, QWidget* editor)
{
    const ColumnInfo& column = description(field);
    const QString label = column.label + (column.required ? QStringLiteral(" *") : QString());
    auto* group = new QWidget;
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* caption = new QLabel(label, group);
    caption->setFont(AppTheme::font(13, 500));
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textSecondary).name()));
    caption->setBuddy(editor);
    editor->setAccessibleName(label);
    layout->addWidget(caption);
    layout->addWidget(editor);
    if (canBeRefused(column)) {
        auto* message = new QLabel(group);
        message->setObjectName(QStringLiteral("fieldMessage"));
        AppTheme::setStyleProperty(message, "textStyle", QStringLiteral("error"));
        message->setWordWrap(true);
        message->hide();
        layout->addWidget(message);
        m_messages.insert(field, message);
    }
    layout->addStretch(1);
    return group;
}

QWidget* DrugEditorDialog::buildEditor(int field, const DrugForm& start)
{
    const ColumnInfo& column = description(field);
    switch (column.editor) {
    case EditorRule::Pick: {
        auto* box = new QComboBox;
        box->setPlaceholderText(QStringLiteral("Select ") + column.label.toLower());
        m_picks.insert(field, start.entry(field));
        connect(box, &QComboBox::activated, this,
                [this, box, field](int index) { m_picks.insert(field, box->itemData(index)); });
        return box;
    }
    case EditorRule::Choice: {
        auto* box = new QComboBox;
        box->addItems(column.choices);
        // A stored text outside the choices stays selectable, so saving untouched keeps it.
        const QString current = start.text(field);
        if (!column.choices.contains(current))
            box->addItem(current);
        box->setCurrentText(current);
        return box;
    }
    case EditorRule::Date: {
        auto* button = new QPushButton;
        button->setAutoDefault(false);
        button->setCursor(Qt::PointingHandCursor);
        button->setIcon(
            AppTheme::icon(QStringLiteral("calendar_today"), QColor::fromRgb(AppTheme::textSecondary), 18));
        button->setLayoutDirection(Qt::RightToLeft); // icon at the right end, like a field's trailing icon
        connect(button, &QPushButton::clicked, this, [this, field] { openDatePicker(field); });
        return button;
    }
    case EditorRule::WholeNumber: {
        // Whole numbers: only the digits can be typed.
        auto* edit = new QLineEdit(start.text(field));
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(FormEntries::wholeNumberPattern()), edit));
        edit->setInputMethodHints(Qt::ImhDigitsOnly);
        return edit;
    }
    case EditorRule::Money: {
        // Amounts take any characters; what cannot be read as a number is named at its field.
        auto* edit = new QLineEdit(start.text(field));
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        return edit;
    }
    case EditorRule::None:
    case EditorRule::Line:
        break;
    }
    return new QLineEdit(start.text(field));
}

QWidget* DrugEditorDialog::buildForm(const DrugForm& start)
{
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("drugForm"));
    auto* rows = new QVBoxLayout(form);
    rows->setContentsMargins(24, 8, 24, 8);
    rows->setSpacing(16);
    QHBoxLayout* row = nullptr;
    int rowNumber = -1;
    for (int field : start.fields()) {
        if (!row || description(field).formRow != rowNumber) {
            row = new QHBoxLayout;
            row->setSpacing(16);
            rows->addLayout(row);
            rowNumber = description(field).formRow;
        }
        QWidget* editor = buildEditor(field, start);
        editor->setObjectName(description(field).field + QStringLiteral("Field"));
        m_editors.insert(field, editor);
        row->addWidget(fieldGroup(field, editor), 1, Qt::AlignTop);
        if (description(field).editor == EditorRule::Date)
            setDay(field, start.entry(field).isNull() ? std::nullopt
                                                      : std::optional(start.entry(field).toDateTime()));
    }
    rows->addStretch(1);
    return form;
}

QPushButton* DrugEditorDialog::expiryButton() const
{
    return qobject_cast<QPushButton*>(editor(Drug::Column::expiryDate));
}

void DrugEditorDialog::fillCategories(const QList<DrugCategory>& categories)
{
    for (auto it = m_picks.cbegin(); it != m_picks.cend(); ++it) {
        auto* box = qobject_cast<QComboBox*>(m_editors.value(it.key()));
        if (!box)
            continue;
        box->clear();
        for (const DrugCategory& category : categories)
            box->addItem(category.name, category.id);
        box->setCurrentIndex(it.value().isNull() ? -1 : box->findData(it.value()));
    }
}

void DrugEditorDialog::setDay(int field, const std::optional<QDateTime>& day)
{
    auto* button = qobject_cast<QPushButton*>(m_editors.value(field));
    m_picks.insert(field, day ? QVariant(*day) : QVariant());
    button->setText(day ? Fmt::date(*day, Fmt::Pattern::Date) : QStringLiteral("Select date"));
    // The button is named by its caption; its text is the value, which a screen reader would
    // otherwise never announce.
    button->setAccessibleDescription(button->text());
    button->setStyleSheet(dayFieldStyle.arg(
        QColor::fromRgb(day ? AppTheme::textPrimary : AppTheme::textHint).name(),
        QColor::fromRgb(AppTheme::textSecondary).name(), QColor::fromRgb(AppTheme::primary).name()));
}

void DrugEditorDialog::openDatePicker(int field)
{
    const QVariant day = m_picks.value(field);
    const QDate initial =
        day.isNull() ? Clock::today().addDays(ExpiryDatePicker::defaultDaysAhead) : day.toDateTime().date();
    auto* picker = new ExpiryDatePicker(initial, this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker, &ExpiryDatePicker::dateChosen, this,
            [this, field](const QDate& chosen) { setDay(field, Clock::startOfDay(chosen)); });
    // Back where the picker was opened, so that typing and Tab go on in the form.
    connect(picker, &QDialog::finished, this,
            [this, field] { m_editors.value(field)->setFocus(Qt::OtherFocusReason); });
    picker->open();
}

void DrugEditorDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter presses the focused button, and "Add Drug" / "Update" from a field (a form that does
    // not pass shows its messages). An Enter that a dialog opened over this one left unhandled
    // is not this form's.
    const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                       (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    QWidget* focus = focusWidget();
    QWidget* owner = focus;
    while (owner && !qobject_cast<QDialog*>(owner))
        owner = owner->parentWidget();
    if (enter && owner == this) {
        if (auto* button = qobject_cast<QPushButton*>(focus))
            button->click();
        else
            m_save->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

DrugForm DrugEditorDialog::entries() const
{
    DrugForm form;
    for (auto it = m_editors.cbegin(); it != m_editors.cend(); ++it) {
        if (m_picks.contains(it.key()))
            form.setEntry(it.key(), m_picks.value(it.key()));
        else if (const auto* edit = qobject_cast<const QLineEdit*>(it.value()))
            form.setEntry(it.key(), edit->text());
        else if (const auto* box = qobject_cast<const QComboBox*>(it.value()))
            form.setEntry(it.key(), box->currentText());
    }
    return form;
}

QString DrugEditorDialog::fieldMessage(Drug::Column field) const
{
    const QLabel* label = m_messages.value(int(field));
    return label && !label->isHidden() ? label->text() : QString();
}

void DrugEditorDialog::showFieldMessages(const QList<FormEntries::Message>& messages)
{
    for (auto it = m_messages.cbegin(); it != m_messages.cend(); ++it) {
        QString text;
        for (const FormEntries::Message& message : messages) {
            if (message.column == it.key())
                text = message.text;
        }
        it.value()->setText(text);
        it.value()->setVisible(!text.isEmpty());
        AppTheme::setError(m_editors.value(it.key()), !text.isEmpty());
    }
}

void DrugEditorDialog::save()
{
    const DrugForm::Outcome outcome = entries().check();
    if (const auto* failed = std::get_if<DrugForm::FieldErrors>(&outcome)) {
        showFieldMessages(failed->messages);
        return;
    }
    showFieldMessages({});
    if (const auto* unpicked = std::get_if<DrugForm::Unpicked>(&outcome)) {
        MessageBar::show(this, unpicked->message.text, MessageBar::Kind::Warning);
        return;
    }
    DrugsCompanion companion = std::get<DrugsCompanion>(outcome);
    // A quantity left as it was opened is not written: a sale since then keeps its units, and only
    // a typed change becomes an adjustment.
    if (isEditing() && entries().text(Drug::Column::quantity) == m_openedQuantity)
        companion.quantity.reset();
    const std::optional<User>& user = AppContext::instance().auth().currentUser();
    const qint64 userId = user ? user->id : 0;

    AppDatabase& database = AppContext::instance().database();
    // One press, one write: a second press while the first is on its way would add the drug twice.
    m_save->setEnabled(false);
    auto onError = [this](const QString& error) {
        m_save->setEnabled(true);
        MessageBar::show(this, QStringLiteral("Error: ") + error, MessageBar::Kind::Error);
    };
    if (isEditing()) {
        Futures::observe(
            editDrug(database, companion, m_drug->id, userId), this,
            [this](bool) {
                MessageBar::show(this, QStringLiteral("Drug updated successfully"),
                                 MessageBar::Kind::Success);
                Q_EMIT drugSaved(m_drug->id);
                accept();
            },
            onError);
    } else {
        Futures::observe(
            addDrug(database, companion, userId), this,
            [this](const Drug& added) {
                MessageBar::show(this, QStringLiteral("Drug added successfully"), MessageBar::Kind::Success);
                Q_EMIT drugSaved(added.id);
                accept();
            },
            onError);
    }
}
