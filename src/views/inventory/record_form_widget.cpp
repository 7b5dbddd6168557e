#include "views/inventory/record_form_widget.h"

#include "config/app_theme.h"
#include "util/clock.h"
#include "util/formatting.h"
#include "views/inventory/expiry_date_picker.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// A day's button looks like the text fields beside it.
const QString dayFieldStyle = QStringLiteral(
    "QPushButton { background: palette(base); color: %1; border: 1px solid #BDBDBD; border-radius: 10px; "
    "padding: 9px 12px; text-align: left; font-weight: 400; }"
    "QPushButton:hover { border-color: %2; background: palette(base); }"
    "QPushButton:focus { border: 2px solid %3; padding: 8px 11px; }");

// The fields whose entry a save can refuse, with a message under them: the required ones, the
// numbers, and the texts, which the record's own rules may refuse (a drug's packs are judged
// together); a day is asked for in the message bar.
bool canBeRefused(const ColumnInfo& field)
{
    return field.editor != EditorRule::Date;
}

} // namespace

RecordFormWidget::RecordFormWidget(const FormEntries& start, QWidget* parent)
    : QWidget(parent), m_start(start)
{
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(24, 8, 24, 8);
    rows->setSpacing(16);
    QHBoxLayout* row = nullptr;
    int rowNumber = -1;
    for (int field : start.fields()) {
        if (!row || column(field).formRow != rowNumber) {
            row = new QHBoxLayout;
            row->setSpacing(16);
            rows->addLayout(row);
            rowNumber = column(field).formRow;
        }
        QWidget* editor = buildEditor(field);
        editor->setObjectName(column(field).field + QStringLiteral("Field"));
        m_editors.insert(field, editor);
        row->addWidget(fieldGroup(field, editor), 1, Qt::AlignTop);
        if (column(field).editor == EditorRule::Date)
            setDay(field, start.entry(field).isNull() ? std::nullopt
                                                      : std::optional(start.entry(field).toDateTime()));
    }
    rows->addStretch(1);
}

QWidget* RecordFormWidget::fieldGroup(int field, QWidget* editor)
{
    const ColumnInfo& description = column(field);
    const QString label = description.label + (description.required ? QStringLiteral(" *") : QString());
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
    if (canBeRefused(description)) {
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

QWidget* RecordFormWidget::buildEditor(int field)
{
    const ColumnInfo& description = column(field);
    switch (description.editor) {
    case EditorRule::Pick: {
        auto* box = new QComboBox;
        box->setPlaceholderText(QStringLiteral("Select ") + description.label.toLower());
        m_picks.insert(field, m_start.entry(field));
        connect(box, &QComboBox::activated, this,
                [this, box, field](int index) { m_picks.insert(field, box->itemData(index)); });
        return box;
    }
    case EditorRule::Choice: {
        auto* box = new QComboBox;
        box->addItems(description.choices);
        // A stored text outside the choices stays selectable, so saving untouched keeps it.
        const QString current = m_start.text(field);
        if (!description.choices.contains(current))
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
        auto* edit = new QLineEdit(m_start.text(field));
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(FormEntries::wholeNumberPattern()), edit));
        edit->setInputMethodHints(Qt::ImhDigitsOnly);
        return edit;
    }
    case EditorRule::Money:
    case EditorRule::Percent: {
        // Amounts take any characters; what cannot be read as a number is named at its field.
        auto* edit = new QLineEdit(m_start.text(field));
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        return edit;
    }
    case EditorRule::None:
    case EditorRule::Line:
        break;
    }
    return new QLineEdit(m_start.text(field));
}

FormEntries RecordFormWidget::entries() const
{
    FormEntries form = m_start;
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

void RecordFormWidget::setPickRows(int field, const QList<QPair<QString, QVariant>>& rows)
{
    auto* box = qobject_cast<QComboBox*>(m_editors.value(field));
    if (!box || column(field).editor != EditorRule::Pick)
        return;
    box->clear();
    for (const auto& [name, id] : rows)
        box->addItem(name, id);
    const QVariant picked = m_picks.value(field);
    box->setCurrentIndex(picked.isNull() ? -1 : box->findData(picked));
}

void RecordFormWidget::setDay(int field, const std::optional<QDateTime>& day)
{
    auto* button = qobject_cast<QPushButton*>(m_editors.value(field));
    m_picks.insert(field, day ? QVariant(*day) : QVariant());
    button->setText(day ? Fmt::shownDate(*day) : QStringLiteral("Select date"));
    // The button is named by its caption; its text is the value, which a screen reader would
    // otherwise never announce.
    button->setAccessibleDescription(button->text());
    button->setStyleSheet(dayFieldStyle.arg(
        QColor::fromRgb(day ? AppTheme::textPrimary : AppTheme::textHint).name(),
        QColor::fromRgb(AppTheme::textSecondary).name(), QColor::fromRgb(AppTheme::primary).name()));
}

void RecordFormWidget::openDatePicker(int field)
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

QString RecordFormWidget::message(int field) const
{
    const QLabel* label = m_messages.value(field);
    return label && !label->isHidden() ? label->text() : QString();
}

void RecordFormWidget::showMessages(const QList<FormEntries::Message>& messages)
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
