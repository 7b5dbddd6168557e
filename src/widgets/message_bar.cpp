#include "widgets/message_bar.h"

#include "config/app_theme.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QWidget>

namespace {

QString g_lastText;
MessageBar::Kind g_lastKind = MessageBar::Kind::Default;

constexpr int bottomMargin = 24;
constexpr int sideMargin = 24;
constexpr int maxWidth = 680;
constexpr int minWidth = 320;

QString iconFor(MessageBar::Kind kind)
{
    switch (kind) {
    case MessageBar::Kind::Success:
        return QStringLiteral("check_circle");
    case MessageBar::Kind::Warning:
        return QStringLiteral("warning");
    case MessageBar::Kind::Error:
        return QStringLiteral("error");
    case MessageBar::Kind::Default:
        break;
    }
    return QStringLiteral("info");
}

// The bar itself: a child of the main window, kept at its bottom centre and above everything else.
class MessageBarWidget final : public QWidget {
public:
    explicit MessageBarWidget(QWidget* window) : QWidget(window)
    {
        setObjectName(QStringLiteral("messageBar"));
        setAttribute(Qt::WA_TranslucentBackground);
        setAccessibleName(QStringLiteral("Message"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 12, 20, 12);
        layout->setSpacing(12);
        m_icon = new QLabel(this);
        m_icon->setFixedSize(20, 20);
        m_text = new QLabel(this);
        m_text->setObjectName(QStringLiteral("messageBarText"));
        m_text->setWordWrap(true);
        m_text->setFont(AppTheme::font(14, 500));
        m_text->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        m_text->setTextInteractionFlags(Qt::NoTextInteraction);
        layout->addWidget(m_icon, 0, Qt::AlignTop);
        layout->addWidget(m_text, 1);

        m_opacity = new QGraphicsOpacityEffect(this);
        m_opacity->setOpacity(0);
        setGraphicsEffect(m_opacity);
        m_fade = new QPropertyAnimation(m_opacity, "opacity", this);
        m_fade->setDuration(180);
        QObject::connect(m_fade, &QPropertyAnimation::finished, this, [this] {
            if (m_opacity->opacity() <= 0.01)
                QWidget::hide();
        });

        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { dismiss(); });
        window->installEventFilter(this);
        QWidget::hide();
    }

    void present(const QString& text, MessageBar::Kind kind)
    {
        m_kind = kind;
        m_text->setText(text);
        m_icon->setPixmap(AppTheme::pixmap(iconFor(kind), Qt::white, 20));
        setAccessibleDescription(text);
        m_showing = true;
        place();
        raise();
        QWidget::show();
        m_fade->stop();
        m_fade->setStartValue(m_opacity->opacity());
        m_fade->setEndValue(1.0);
        m_fade->start();
        m_timer.start(MessageBar::durationMs);
        update();
    }

    void dismiss()
    {
        m_showing = false;
        m_timer.stop();
        m_fade->stop();
        m_fade->setStartValue(m_opacity->opacity());
        m_fade->setEndValue(0.0);
        m_fade->start();
    }

    bool isShowing() const { return m_showing; }
    QString text() const { return m_text->text(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() &&
            (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
            if (isVisible())
                place();
        } else if (watched == parentWidget() && event->type() == QEvent::ChildAdded && isVisible()) {
            // New screens are added later than the bar; keep the bar above them.
            QTimer::singleShot(0, this, [this] { raise(); });
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(MessageBar::color(m_kind)));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }

    void mousePressEvent(QMouseEvent*) override { dismiss(); }

private:
    void place()
    {
        QWidget* window = parentWidget();
        const int available = window->width() - 2 * sideMargin;
        const int textWidth = m_text->fontMetrics().horizontalAdvance(m_text->text()) + 16 + 20 + 12 + 20 + 4;
        const int width =
            qMax(qMin(available, minWidth), qMin(qMax(textWidth, minWidth), qMin(available, maxWidth)));
        const int height = qMax(48, layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                                                  : sizeHint().height());
        setGeometry((window->width() - width) / 2, window->height() - bottomMargin - height, width, height);
    }

    QLabel* m_icon = nullptr;
    QLabel* m_text = nullptr;
    QGraphicsOpacityEffect* m_opacity = nullptr;
    QPropertyAnimation* m_fade = nullptr;
    QTimer m_timer;
    MessageBar::Kind m_kind = MessageBar::Kind::Default;
    bool m_showing = false;
};

// The main window: dialogs and other windows opened by a screen lead back to the window that
// owns them.
QWidget* outermostWindow(QWidget* widget)
{
    if (!widget)
        return nullptr;
    QWidget* window = widget->window();
    while (window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

MessageBarWidget* barOf(QWidget* window, bool create)
{
    if (!window)
        return nullptr;
    const auto children =
        window->findChildren<QWidget*>(QStringLiteral("messageBar"), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (auto* bar = dynamic_cast<MessageBarWidget*>(child))
            return bar;
    }
    return create ? new MessageBarWidget(window) : nullptr;
}

} // namespace

void MessageBar::show(QWidget* anyWidgetInTheWindow, const QString& text, Kind kind)
{
    g_lastText = text;
    g_lastKind = kind;
    if (MessageBarWidget* bar = barOf(outermostWindow(anyWidgetInTheWindow), true))
        bar->present(text, kind);
}

QRgb MessageBar::color(Kind kind)
{
    switch (kind) {
    case Kind::Success:
        return AppTheme::success;
    case Kind::Warning:
        return AppTheme::warning;
    case Kind::Error:
        return AppTheme::error;
    case Kind::Default:
        break;
    }
    return AppTheme::snackbar;
}

QString MessageBar::lastText()
{
    return g_lastText;
}
MessageBar::Kind MessageBar::lastKind()
{
    return g_lastKind;
}

void MessageBar::clearLast()
{
    g_lastText.clear();
    g_lastKind = Kind::Default;
}

bool MessageBar::isShowing(QWidget* anyWidgetInTheWindow)
{
    const MessageBarWidget* bar = barOf(outermostWindow(anyWidgetInTheWindow), false);
    return bar && bar->isShowing();
}

QString MessageBar::shownText(QWidget* anyWidgetInTheWindow)
{
    const MessageBarWidget* bar = barOf(outermostWindow(anyWidgetInTheWindow), false);
    return bar && bar->isShowing() ? bar->text() : QString();
}
