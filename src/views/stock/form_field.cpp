#include "views/stock/form_field.h"

#include "config/app_theme.h"

#include <QLabel>
#include <QVBoxLayout>

FormField::FormField(const QString& label, QWidget* field, QWidget* parent) : QWidget(parent), m_field(field)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_label = new QLabel(label, this);
    m_label->setFont(AppTheme::font(13, 500));
    m_label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textSecondary).name()));
    m_label->setBuddy(field);
    field->setAccessibleName(label);
    column->addWidget(m_label);
    column->addWidget(field);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("fieldMessage"));
    AppTheme::setStyleProperty(m_message, "textStyle", QStringLiteral("error"));
    m_message->setWordWrap(true);
    m_message->hide();
    column->addWidget(m_message);
    column->addStretch(1);
}

QString FormField::label() const
{
    return m_label->text();
}

void FormField::setLabel(const QString& label)
{
    m_label->setText(label);
    m_field->setAccessibleName(label);
}

void FormField::setMessage(const QString& text)
{
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
    AppTheme::setError(m_field, !text.isEmpty());
}

QString FormField::message() const
{
    return m_message->isHidden() ? QString() : m_message->text();
}
