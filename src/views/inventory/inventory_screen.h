#pragma once

#include <QWidget>

class AccessGate;
class DrugListTab;
class InventoryPage;
class ScreenScaffold;

// The drug catalogue ("/inventory"), for users who may manage it (InventoryPage); everyone else
// sees only the access-denied page. The page is built when the permission is granted and dropped
// when it is taken away.
class InventoryScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InventoryScreen)
public:
    explicit InventoryScreen(QWidget* parent = nullptr);

    bool isAccessDenied() const;
    // The page while access is granted, else null; the same for what follows.
    InventoryPage* page() const;
    // The tab of a key: "all", "low_stock" or "expiring".
    DrugListTab* drugsTab(const QString& key) const;
    ScreenScaffold* scaffold() const;

private:
    AccessGate* m_gate = nullptr;
};
