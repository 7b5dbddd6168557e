#pragma once

#include <QWidget>

class AccessGate;
class BuyingPage;

// Buying ("/buying", BuyingPage) for users who may buy; everyone else sees only the access-denied
// page.
class BuyingScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BuyingScreen)
public:
    explicit BuyingScreen(QWidget* parent = nullptr);

    bool isAccessDenied() const;
    // The page while access is granted, else null.
    BuyingPage* page() const;

private:
    AccessGate* m_gate = nullptr;
};
