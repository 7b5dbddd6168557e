#include "widgets/button_label_fit.h"

#include <QEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

ButtonLabelFit::ButtonLabelFit(QPushButton* button, const QStringList& labelsLongestFirst)
    : QObject(button), m_button(button), m_labels(labelsLongestFirst), m_icon(button->icon())
{
    button->installEventFilter(this);
}

bool ButtonLabelFit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_button && event->type() == QEvent::Resize)
        fit();
    return QObject::eventFilter(watched, event);
}

int ButtonLabelFit::widthFor(const QString& label, bool withIcon) const
{
    QStyleOptionButton option;
    option.initFrom(m_button);
    option.text = label;
    option.icon = withIcon ? m_icon : QIcon();
    option.iconSize = m_button->iconSize();
    int width = m_button->fontMetrics().horizontalAdvance(label);
    if (withIcon)
        width += option.iconSize.width() + 4;
    // The style adds its margins and the style sheet's padding around the contents.
    return m_button->style()
        ->sizeFromContents(QStyle::CT_PushButton, &option, QSize(width, option.iconSize.height()), m_button)
        .width();
}

void ButtonLabelFit::fit()
{
    // Resizes come in bursts while a window is dragged: the button changes only when its label does.
    const int available = m_button->width();
    const auto fits = [&](const QString& label) { return widthFor(label, true) <= available; };
    const auto chosen = std::find_if(m_labels.cbegin(), m_labels.cend(), fits);
    const bool withIcon = chosen != m_labels.cend();
    const QString& label = withIcon ? *chosen : m_labels.last();
    if (m_button->text() != label)
        m_button->setText(label);
    if (withIcon != m_showsIcon) {
        m_button->setIcon(withIcon ? m_icon : QIcon());
        m_showsIcon = withIcon;
    }
}
