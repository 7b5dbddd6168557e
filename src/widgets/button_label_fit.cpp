#include "widgets/button_label_fit.h"

#include <QEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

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
    const int available = m_button->width();
    for (const QString& label : std::as_const(m_labels)) {
        if (widthFor(label, true) <= available) {
            if (m_button->text() != label)
                m_button->setText(label);
            m_button->setIcon(m_icon);
            return;
        }
    }
    m_button->setText(m_labels.last());
    m_button->setIcon(QIcon());
}
