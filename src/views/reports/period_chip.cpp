/*
 * Shows the current period in a pill-shaped chip and reports menu choices through the chosen
 * signal. A choice does not change the text by itself: the listener settles the period and calls
 * setLabel. A left press on the chip's body and a press on the arrow button open the same menu.
 */
#include "views/reports/period_chip.h"

#include "config/app_theme.h"
#include "logic/report_period.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

PeriodChip::PeriodChip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("periodChip"));
    // Without this attribute a QWidget subclass does not paint the background and border of its
    // style sheet. The sheet selects by object name, so the labels and the button inside do not
    // get a border too.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#periodChip { background: %1; border: 1px solid %2; border-radius: 20px; }")
                      .arg(AppTheme::css(AppTheme::tint(AppTheme::primary, 0.08)),
                           AppTheme::css(AppTheme::tint(AppTheme::primary, 0.25))));
    // Twice the border radius of 20, which makes the ends half circles; the two numbers have to
    // change together.
    setFixedHeight(40);
    setCursor(Qt::PointingHandCursor);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 4, 0);
    row->setSpacing(8);
    auto* icon = new QLabel(this);
    icon->setPixmap(AppTheme::pixmap(QStringLiteral("date_range"), QColor::fromRgb(AppTheme::primary), 20));
    row->addWidget(icon);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("periodLabel"));
    m_label->setFont(AppTheme::font(14, 600));
    m_label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::primaryDark).name()));
    row->addWidget(m_label);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("periodMenu"));
    for (const ReportPeriods::MenuEntry& entry : ReportPeriods::menuEntries()) {
        QAction* action = m_menu->addAction(entry.label);
        action->setData(entry.value);
        // The value is copied into the lambda because `entry` no longer exists when the action is
        // triggered.
        connect(action, &QAction::triggered, this, [this, value = entry.value] { Q_EMIT chosen(value); });
    }

    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("periodMenuButton"));
    m_button->setIcon(AppTheme::icon(QStringLiteral("expand_more"), QColor::fromRgb(AppTheme::primary), 22));
    m_button->setToolTip(QStringLiteral("Select period"));
    m_button->setAccessibleName(QStringLiteral("Select period"));
    m_button->setPopupMode(QToolButton::InstantPopup);
    m_button->setMenu(m_menu);
    m_button->setFixedSize(32, 32);
    row->addWidget(m_button);
}

void PeriodChip::setLabel(const QString& label)
{
    m_label->setText(label);
    setAccessibleName(QStringLiteral("Period: ") + label);
}

QString PeriodChip::label() const
{
    return m_label->text();
}

void PeriodChip::mousePressEvent(QMouseEvent* event)
{
    // The whole chip opens the menu, not only its arrow.
    if (event->button() == Qt::LeftButton) {
        // showMenu returns only when the menu has closed. Skipping the base class then leaves the
        // press accepted, so it does not travel on to the parent widget.
        m_button->showMenu();
        return;
    }
    QWidget::mousePressEvent(event);
}
