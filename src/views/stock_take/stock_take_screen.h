#pragma once

#include <QWidget>

class AccessGate;
class StockTakePage;

// The stock take ("/stock-take", StockTakePage) for users who may manage the inventory; everyone
// else sees only the access-denied page.
class StockTakeScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockTakeScreen)
public:
    explicit StockTakeScreen(QWidget* parent = nullptr);

    bool isAccessDenied() const;
    // The page while access is granted, else null.
    StockTakePage* page() const;

private:
    AccessGate* m_gate = nullptr;
};
