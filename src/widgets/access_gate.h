#pragma once

#include "logic/screen_routes.h"
#include "widgets/access_denied_page.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class AuthService;

// Shows a screen's real page to a session that may open the screen's route (its permission in
// the route table, logic/screen_routes.h), and the route's access-denied page to anyone else, and
// swaps them when the session changes. The real page is built by the factory only while the
// permission is held; when it is taken away the page is deleted, and with it its dialogs, live
// queries and pending work.
//
//     m_gate = new AccessGate(auth, Routes::inventory, [] { return new InventoryPage; },
//                             AccessGate::Renewal::OnAccessChange, this);
//     layout->addWidget(m_gate);
class AccessGate final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AccessGate)
public:
    using PageFactory = std::function<QWidget*()>;

    // When a change of the session builds the real page afresh.
    enum class Renewal {
        // Only when the permission is granted or taken away: a new user with the same right finds
        // the page as the previous one left it.
        OnAccessChange,
        // After every change of the session: the page shows what the signed-in user may see.
        OnEverySessionChange,
    };
    Q_ENUM(Renewal)

    // `route` is a route of the table (a screen's own).
    AccessGate(AuthService& auth, const QString& route, PageFactory factory,
               Renewal renewal = Renewal::OnAccessChange, QWidget* parent = nullptr);

    bool isDenied() const { return !m_page; }
    // The real page; null while access is denied.
    QWidget* page() const { return m_page; }
    template <class T> T* pageAs() const { return qobject_cast<T*>(m_page.data()); }
    AccessDeniedPage* deniedPage() const { return m_denied; }

Q_SIGNALS:
    // The real page is about to be deleted (still whole: what should outlive it can be read now).
    void pageLeaving(QWidget* page);
    // A new page is in place: the real one, or null for the access-denied page.
    void pageChanged(QWidget* page);

private:
    void apply();

    AuthService& m_auth;
    Routes::Route m_route;
    PageFactory m_factory;
    Renewal m_renewal;
    bool m_applied = false;
    QPointer<QWidget> m_page;
    AccessDeniedPage* m_denied = nullptr;
};
