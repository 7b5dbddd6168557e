#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QStackedLayout;

// A stack of screens with named routes: the application window's page area.
//
//     Navigator::of(this)->replace(QStringLiteral("/dashboard")); // sign-in done, sidebar choice
//     Navigator::of(this)->push(QStringLiteral("/inventory"));    // the dashboard opens on top
//     Navigator::of(this)->pop();                                 // back to the screen below
//
// Every route builds a new screen from the factory (Routes::createScreen in the application).
// A screen that leaves the stack is hidden and marked retired at once, and deleted when control
// returns to the event loop. Asynchronous work that a screen started with itself as context
// (Futures::observe) is dropped once the screen is deleted; a continuation that might still run in
// between asks Navigator::isRetired(this) before it acts ("act only if still shown"). Only the top
// screen is visible; the screens below a pushed one stay alive (their live queries keep running).
//
// The navigator answers the NavigationRequest that a screen's sidebar raises: it goes back to the
// screen below when that is the route chosen from a screen opened over it, and replaces the
// screen otherwise.
//
// Tests can host a screen in a real navigator without MyApp:
//     Navigator nav(Routes::createScreen); nav.replace(QStringLiteral("/inventory"));
class Navigator final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Navigator)
public:
    using ScreenFactory = std::function<QWidget*(const QString& route)>;

    explicit Navigator(ScreenFactory factory, QWidget* parent = nullptr);
    ~Navigator() override;

    // The navigator that hosts the widget (its nearest ancestor), or null when the widget is not
    // inside one (a screen built on its own in a test).
    static Navigator* of(const QWidget* widget);

    // Replaces the top screen by a new screen of the route (pushes it on an empty stack).
    void replace(const QString& route);
    // Opens the route's new screen on top of the current one.
    void push(const QString& route);
    // Closes the top screen and shows the one below; does nothing when only one is left.
    void pop();

    QString currentRoute() const;
    QWidget* currentScreen() const;
    QStringList routeStack() const; // bottom to top

    // The route under which the screen (or the screen that contains the widget) was opened.
    static QString routeOf(const QWidget* widget);
    // True once the widget's screen has left the stack (replaced or popped), even before it is
    // deleted.
    static bool isRetired(const QWidget* widget);
    // True while the widget's screen is the top screen of its navigator, or while the widget is in
    // no navigator at all (a screen standing alone in a test).
    static bool isOnTop(const QWidget* widget);

Q_SIGNALS:
    void currentRouteChanged(const QString& route);

protected:
    bool event(QEvent* event) override;

private:
    struct Entry {
        QString route;
        QWidget* screen;
    };
    QWidget* build(const QString& route);
    void retire(QWidget* screen);
    // `opened`: the top screen is new (pushed or replacing), not one shown again after a pop.
    void showTop(bool opened);
    void follow(const QWidget* source, const QString& route);

    ScreenFactory m_factory;
    QStackedLayout* m_stack = nullptr;
    QList<Entry> m_entries;
};
