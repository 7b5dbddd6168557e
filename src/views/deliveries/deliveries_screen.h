#pragma once

#include <QWidget>

class AccessGate;
class DeliveriesPage;

// Goods in ("/deliveries", DeliveriesPage) for users who may manage the inventory; everyone else
// sees only the access-denied page.
class DeliveriesScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeliveriesScreen)
public:
    explicit DeliveriesScreen(QWidget* parent = nullptr);

    bool isAccessDenied() const;
    // The page while access is granted, else null.
    DeliveriesPage* page() const;

private:
    AccessGate* m_gate = nullptr;
};
