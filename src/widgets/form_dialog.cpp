#include "widgets/form_dialog.h"

#include "config/app_theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int padding = 24;
constexpr int sectionSpacing = 16;

} // namespace

FormDialog::FormDialog(const QString& title, int width, const QString& confirmText,
                       const QString& confirmKind, QWidget* parent)
    : QDialog(parent), m_width(width)
{
    setWindowTitle(title);
    setAccessibleName(title);
    setObjectName(QStringLiteral("formDialog"));
    setStyleSheet(QStringLiteral("FormDialog { background: palette(base); border-radius: 16px; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(sectionSpacing);

    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("dialogTitle"));
    m_title->setFont(AppTheme::font(20, 600));
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textPrimary).name()));
    m_title->setTextInteractionFlags(Qt::NoTextInteraction);
    layout->addWidget(m_title);

    m_form = new QWidget;
    m_form->setObjectName(QStringLiteral("dialogForm"));
    m_form->setStyleSheet(QStringLiteral("#dialogForm { background: palette(base); }"));
    m_formLayout = new QVBoxLayout(m_form);
    m_formLayout->setContentsMargins(0, 4, 0, 4);
    m_formLayout->setSpacing(14);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_form);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_scroll, 1);

    m_buttons = new QWidget(this);
    auto* row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), m_buttons);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    m_cancel->setProperty("kind", QStringLiteral("text"));
    m_cancel->setAutoDefault(false);
    m_cancel->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; }").arg(QColor::fromRgb(AppTheme::textSecondary).name()));
    // "&" in a button's text marks its shortcut letter; a text such as "Record & Print" shows as written.
    m_confirm =
        new QPushButton(QString(confirmText).replace(QLatin1Char('&'), QStringLiteral("&&")), m_buttons);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_confirm->setAccessibleName(confirmText);
    if (!confirmKind.isEmpty())
        m_confirm->setProperty("kind", confirmKind);
    m_confirm->setAutoDefault(false);
    row->addWidget(m_cancel);
    row->addWidget(m_confirm);
    layout->addWidget(m_buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Stays enabled while an operation runs: a second press simply runs it again.
    connect(m_confirm, &QPushButton::clicked, this, [this] { submit(); });
}

void FormDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter presses the focused button, and "the" button from a field. QDialog's own default-button
    // handling assumes the dialog is a window of its own, which it is not inside DialogOverlay.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        else
            m_confirm->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

QSize FormDialog::sizeHint() const
{
    // The whole form without scrolling; the overlay gives less height when the window is low.
    // The form's wrapped notes are as tall as they wrap at the dialog's own width: a size hint
    // guesses another width and falls short, and the form then scrolls in a window with room.
    const QMargins margins = contentsMargins() + layout()->contentsMargins();
    // Measured as narrow as a scroll bar would leave it, so that the height given never calls for one.
    const int formWidth =
        m_width - margins.left() - margins.right() - m_scroll->verticalScrollBar()->sizeHint().width();
    const int form =
        m_form->hasHeightForWidth() ? m_form->heightForWidth(formWidth) : m_form->sizeHint().height();
    const int height = margins.top() + m_title->sizeHint().height() + sectionSpacing + form + sectionSpacing +
                       m_buttons->sizeHint().height() + margins.bottom();
    return {m_width, height};
}

QLineEdit* FormDialog::addTextField(const QString& label, const QString& objectName, const QString& iconName,
                                    const QString& text, bool masked)
{
    auto* field = new QLineEdit(text);
    if (masked)
        field->setEchoMode(QLineEdit::Password);
    field->addAction(AppTheme::icon(iconName, QColor::fromRgb(AppTheme::textHint)),
                     QLineEdit::LeadingPosition);
    addFieldGroup(label, field, objectName);
    return field;
}

QWidget* FormDialog::addFieldGroup(const QString& label, QWidget* field, const QString& objectName)
{
    auto* group = new QWidget(m_form);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto* caption = new QLabel(label, group);
    caption->setFont(AppTheme::font(13, 500));
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textSecondary).name()));
    caption->setBuddy(field);
    layout->addWidget(caption);

    field->setParent(group);
    field->setObjectName(objectName);
    field->setAccessibleName(label);
    field->setMinimumHeight(44);
    layout->addWidget(field);

    auto* message = new QLabel(group);
    message->setObjectName(objectName.chopped(QStringLiteral("Field").size()) + QStringLiteral("Message"));
    message->setFont(AppTheme::font(12));
    message->setStyleSheet(
        QStringLiteral("color: %1; padding-left: 12px;").arg(QColor::fromRgb(AppTheme::error).name()));
    message->hide();
    layout->addWidget(message);
    m_messages.insert(field, message);

    m_formLayout->addWidget(group);
    // Tab goes through the fields in order, then "Cancel" and the confirming button.
    if (m_lastField)
        QWidget::setTabOrder(m_lastField, field);
    else
        setFocusProxy(field); // the dialog opens with the focus in its first field
    QWidget::setTabOrder(field, m_cancel);
    QWidget::setTabOrder(m_cancel, m_confirm);
    m_lastField = field;
    return group;
}

void FormDialog::placeSideBySide(QWidget* first, QWidget* second)
{
    const int at = m_formLayout->indexOf(first);
    Q_ASSERT(at >= 0 && m_formLayout->indexOf(second) >= 0);
    auto* pair = new QWidget(m_form);
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_formLayout->removeWidget(first);
    m_formLayout->removeWidget(second);
    row->addWidget(first, 1, Qt::AlignTop);
    row->addWidget(second, 1, Qt::AlignTop);
    m_formLayout->insertWidget(at, pair);
}

void FormDialog::setFormSpacing(int spacing)
{
    m_formLayout->setSpacing(spacing);
}

void FormDialog::addFormWidget(QWidget* widget)
{
    widget->setParent(m_form);
    m_formLayout->addWidget(widget);
}

bool FormDialog::showCheck(QWidget* field, const QString& message)
{
    QLabel* label = m_messages.value(field);
    Q_ASSERT(label);
    label->setText(message);
    label->setVisible(!message.isEmpty());
    AppTheme::setError(field, !message.isEmpty());
    return message.isEmpty();
}

QString FormDialog::messageOf(const QWidget* field) const
{
    const QLabel* label = m_messages.value(field);
    return label && !label->isHidden() ? label->text() : QString();
}
