#pragma once

#include <QWidget>

class OrdersTab;
class PayablesTab;
class QTabWidget;
class ReorderTab;
class ReturnsTab;
class ScreenScaffold;
class SuppliersTab;

// Buying: reorder suggestions, purchase orders, suppliers, what is owed to them, and near expiry
// with the returns to suppliers, one tab each.
class BuyingPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BuyingPage)
public:
    enum Tab { Reorder, Orders, Suppliers, Payables, Returns };

    explicit BuyingPage(QWidget* parent = nullptr);

    ScreenScaffold* scaffold() const { return m_scaffold; }
    QTabWidget* tabs() const { return m_tabs; }
    ReorderTab* reorderTab() const { return m_reorder; }
    OrdersTab* ordersTab() const { return m_orders; }
    SuppliersTab* suppliersTab() const { return m_suppliers; }
    PayablesTab* payablesTab() const { return m_payables; }
    ReturnsTab* returnsTab() const { return m_returns; }

private:
    ScreenScaffold* m_scaffold = nullptr;
    QTabWidget* m_tabs = nullptr;
    ReorderTab* m_reorder = nullptr;
    OrdersTab* m_orders = nullptr;
    SuppliersTab* m_suppliers = nullptr;
    PayablesTab* m_payables = nullptr;
    ReturnsTab* m_returns = nullptr;
};
