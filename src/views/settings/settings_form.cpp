#include "views/settings/settings_form.h"

#include "config/app_theme.h"
#include "widgets/screen_scaffold.h"
#include "widgets/toggle_switch.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>

namespace SettingsForm {

namespace {

// Lets a click on a switch row's title flip the switch, like a check box's text.
class ClickForwarder final : public QObject {
public:
    ClickForwarder(QWidget* source, ToggleSwitch* target) : QObject(source), m_target(target)
    {
        source->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && m_target->isEnabled()) {
            m_target->click();
            return true;
        }
        return false;
    }

private:
    ToggleSwitch* m_target;
};

} // namespace

int textHeight(const QWidget* field, int lines)
{
    return lines * QFontMetrics(field->font()).lineSpacing() + 22;
}

QLabel* text(const QString& content, const QString& style, QWidget* parent)
{
    auto* label = new QLabel(content, parent);
    AppTheme::setStyleProperty(label, "textStyle", style);
    label->setWordWrap(true);
    return label;
}

QWidget* pageHeading(const QString& title, const QString& line)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* heading = new QLabel(title, box);
    heading->setFont(AppTheme::font(22, 700));
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textPrimary).name()));
    layout->addWidget(heading);
    layout->addWidget(text(line, QStringLiteral("secondary"), box));
    return box;
}

QFrame* card(const QString& title, const QString& icon, QVBoxLayout*& body, QRgb accent)
{
    auto* frame = new QFrame;
    AppTheme::makeCard(frame, 0);
    body = new QVBoxLayout(frame);
    body->setContentsMargins(24, 20, 24, 24);
    body->setSpacing(16);
    if (!title.isEmpty()) {
        auto* header = new QHBoxLayout;
        header->setSpacing(12);
        if (!icon.isEmpty()) {
            auto* badge = new QLabel(frame);
            badge->setFixedSize(36, 36);
            badge->setAlignment(Qt::AlignCenter);
            badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                                     .arg(AppTheme::css(AppTheme::tint(accent, 0.12))));
            badge->setPixmap(AppTheme::pixmap(icon, QColor::fromRgba(accent), 20));
            header->addWidget(badge);
        }
        auto* heading = new QLabel(title, frame);
        heading->setFont(AppTheme::font(17, 600));
        heading->setStyleSheet(
            QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textPrimary).name()));
        header->addWidget(heading, 1);
        body->addLayout(header);
    }
    return frame;
}

QWidget* labeled(const QString& label, QWidget* field, QWidget* named)
{
    if (!named)
        named = field;
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* caption = new QLabel(label, box);
    caption->setFont(AppTheme::font(13, 500));
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textSecondary).name()));
    caption->setBuddy(named);
    named->setAccessibleName(label);
    layout->addWidget(caption);
    layout->addWidget(field);
    return box;
}

QWidget* switchRow(const QString& title, const QString& line, ToggleSwitch* toggle)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(16);
    auto* texts = new QWidget(row);
    texts->setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* heading = new QLabel(title, texts);
    heading->setFont(AppTheme::font(15, 500));
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textPrimary).name()));
    heading->setBuddy(toggle);
    column->addWidget(heading);
    column->addWidget(text(line, QStringLiteral("secondary"), texts));
    new ClickForwarder(texts, toggle);
    toggle->setAccessibleName(title);
    toggle->setAccessibleDescription(line);
    toggle->setToolTip(title);
    layout->addWidget(texts, 1);
    layout->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

QComboBox* choiceBox(const QList<SettingsChoice>& choices, const QString& objectName)
{
    auto* box = new QComboBox;
    box->setObjectName(objectName);
    for (const SettingsChoice& choice : choices) {
        if (choice.icon.isEmpty())
            box->addItem(choice.label, choice.value);
        else
            box->addItem(AppTheme::icon(choice.icon, QColor::fromRgb(AppTheme::textSecondary), 20),
                         choice.label, choice.value);
    }
    box->setIconSize(QSize(20, 20));
    box->setMinimumWidth(220);
    return box;
}

void selectValue(QComboBox* box, const QVariant& value)
{
    int found = -1;
    for (int i = 0; i < box->count(); ++i) {
        const QVariant data = box->itemData(i);
        if (data.toString() == value.toString()) {
            found = i;
            break;
        }
    }
    box->setCurrentIndex(found);
}

QScrollArea* scrollingPage(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(page);
    const int pad = ScreenScaffold::contentPadding;
    layout->setContentsMargins(pad, pad, pad, pad);
    layout->addWidget(content);
    layout->addStretch(1);
    scroll->setWidget(page);
    return scroll;
}

ResponsiveRow::ResponsiveRow(const QList<QWidget*>& widgets, int stackBelow, Qt::Alignment alignment,
                             QWidget* parent)
    : QWidget(parent), m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this)), m_stackBelow(stackBelow)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(alignment ? 16 : 20);
    for (QWidget* widget : widgets)
        m_layout->addWidget(widget, 1, alignment);
}

void ResponsiveRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const auto direction =
        event->size().width() < m_stackBelow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    if (m_layout->direction() != direction)
        m_layout->setDirection(direction);
}

} // namespace SettingsForm
