#include "views/users/deactivate_user_dialog.h"

#include "config/app_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DeactivateUserDialog::DeactivateUserDialog(const User& user, QWidget* parent) : QDialog(parent)
{
    const QString title = QStringLiteral("Deactivate User");
    setObjectName(QStringLiteral("deactivateUserDialog"));
    setWindowTitle(title);
    setAccessibleName(title);
    setStyleSheet(QStringLiteral("DeactivateUserDialog { background: palette(base); border-radius: 16px; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setFont(AppTheme::font(20, 600));
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textPrimary).name()));
    layout->addWidget(heading);

    auto* question = new QLabel(
        QStringLiteral("Are you sure you want to deactivate ") + user.username + QStringLiteral("?"), this);
    question->setObjectName(QStringLiteral("confirmationText"));
    question->setTextFormat(Qt::PlainText);
    question->setWordWrap(true);
    question->setFont(AppTheme::font(15));
    question->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textPrimary).name()));
    layout->addWidget(question);

    auto* strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("deactivationNotice"));
    strip->setStyleSheet(QStringLiteral("#deactivationNotice { background: %1; border-radius: 8px; }")
                             .arg(AppTheme::css(AppTheme::tint(AppTheme::warning, 0.10))));
    auto* stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(12, 12, 12, 12);
    stripRow->setSpacing(10);
    auto* symbol = new QLabel(strip);
    symbol->setPixmap(AppTheme::pixmap(QStringLiteral("warning"), QColor::fromRgb(AppTheme::warning), 20));
    symbol->setAccessibleName(QStringLiteral("Warning"));
    stripRow->addWidget(symbol, 0, Qt::AlignTop);
    auto* notice = new QLabel(QStringLiteral("The user will not be able to login until reactivated."), strip);
    notice->setObjectName(QStringLiteral("deactivationNoticeText"));
    notice->setWordWrap(true);
    notice->setFont(AppTheme::font(13));
    notice->setStyleSheet(QStringLiteral("color: #E65100;"));
    stripRow->addWidget(notice, 1);
    layout->addWidget(strip);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    cancel->setProperty("kind", QStringLiteral("text"));
    cancel->setAutoDefault(false);
    cancel->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; }").arg(QColor::fromRgb(AppTheme::textSecondary).name()));
    m_confirm = new QPushButton(QStringLiteral("Deactivate"), this);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_confirm->setAccessibleName(QStringLiteral("Deactivate"));
    m_confirm->setProperty("kind", QStringLiteral("danger"));
    m_confirm->setAutoDefault(false);
    row->addWidget(cancel);
    row->addWidget(m_confirm);
    layout->addLayout(row);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &DeactivateUserDialog::confirmed);
}

void DeactivateUserDialog::keyPressEvent(QKeyEvent* event)
{
    // The focus starts on "Cancel" and Enter presses the focused button only, so a stray Enter
    // never deactivates anybody.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

QSize DeactivateUserDialog::sizeHint() const
{
    return {420, QDialog::sizeHint().height()};
}
