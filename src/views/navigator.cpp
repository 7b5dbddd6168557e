#include "views/navigator.h"

#include "widgets/navigation_request.h"

#include <QStackedLayout>

namespace {
const char* const routeProperty = "quorvelRoute";
const char* const retiredProperty = "quorvelRetired";
} // namespace

Navigator::Navigator(ScreenFactory factory, QWidget* parent) : QWidget(parent), m_factory(std::move(factory))
{
    setObjectName(QStringLiteral("navigator"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
}

Navigator::~Navigator() = default;

Navigator* Navigator::of(const QWidget* widget)
{
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(w))
            return navigator;
    }
    return nullptr;
}

QString Navigator::routeOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant route = w->property(routeProperty);
        if (route.isValid())
            return route.toString();
    }
    return {};
}

bool Navigator::isRetired(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->property(retiredProperty).toBool())
            return true;
    }
    return false;
}

bool Navigator::isOnTop(const QWidget* widget)
{
    const Navigator* navigator = of(widget);
    if (!navigator)
        return true;
    const QWidget* top = navigator->currentScreen();
    return top && (top == widget || top->isAncestorOf(widget));
}

bool Navigator::event(QEvent* event)
{
    if (event->type() == NavigationRequest::eventType()) {
        auto* request = static_cast<NavigationRequest*>(event);
        request->accept();
        follow(request->source(), request->route());
        return true;
    }
    return QWidget::event(event);
}

void Navigator::follow(const QWidget* source, const QString& route)
{
    // Back to the screen the source's screen was opened over (the dashboard, typically) rather than
    // a new copy of it: nothing pops the screens below, so every copy would stay alive, hidden.
    const QStringList stack = routeStack();
    if (stack.size() >= 2 && stack.at(stack.size() - 2) == route && source &&
        currentScreen()->isAncestorOf(source))
        pop();
    else
        replace(route);
}

QWidget* Navigator::build(const QString& route)
{
    QWidget* screen = m_factory ? m_factory(route) : nullptr;
    if (!screen) {
        qWarning("No screen for the route \"%s\"", qPrintable(route));
        return nullptr;
    }
    screen->setProperty(routeProperty, route);
    return screen;
}

void Navigator::retire(QWidget* screen)
{
    // Out of sight and out of the layout now; deleted once the current event (possibly a slot of
    // that very screen) has finished.
    screen->setProperty(retiredProperty, true);
    m_stack->removeWidget(screen);
    screen->hide();
    screen->deleteLater();
}

void Navigator::showTop(bool opened)
{
    if (m_entries.isEmpty())
        return;
    QWidget* top = m_entries.last().screen;
    m_stack->setCurrentWidget(top);
    top->show();
    // Hiding the screen that held the focus hands it to the next control in the chain, which is
    // the new screen's sidebar: a new screen starts where its own focus proxy says (the counter's
    // search field takes the scanner), a screen shown again where it was left.
    QWidget* kept = opened ? nullptr : top->focusWidget();
    (kept ? kept : top)->setFocus(Qt::OtherFocusReason);
    Q_EMIT currentRouteChanged(m_entries.last().route);
}

void Navigator::replace(const QString& route)
{
    QWidget* screen = build(route);
    if (!screen)
        return;
    m_stack->addWidget(screen);
    if (!m_entries.isEmpty()) {
        QWidget* old = m_entries.takeLast().screen;
        m_entries.append({route, screen});
        showTop(true);
        retire(old);
        return;
    }
    m_entries.append({route, screen});
    showTop(true);
}

void Navigator::push(const QString& route)
{
    QWidget* screen = build(route);
    if (!screen)
        return;
    m_stack->addWidget(screen);
    m_entries.append({route, screen});
    showTop(true);
}

void Navigator::pop()
{
    if (m_entries.size() <= 1)
        return;
    QWidget* old = m_entries.takeLast().screen;
    showTop(false);
    retire(old);
}

QString Navigator::currentRoute() const
{
    return m_entries.isEmpty() ? QString() : m_entries.last().route;
}

QWidget* Navigator::currentScreen() const
{
    return m_entries.isEmpty() ? nullptr : m_entries.last().screen;
}

QStringList Navigator::routeStack() const
{
    QStringList out;
    for (const Entry& entry : m_entries)
        out << entry.route;
    return out;
}
