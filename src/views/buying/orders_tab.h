#pragma once

#include "database/operations_orders.h"

#include <QList>
#include <QWidget>

class OrderLinesModel;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class ReportTableModel;

// The purchase orders, open ones first: the chosen order's lines (a draft's typed over and saved),
// printed or saved as PDF, copied as a message for e-mail or WhatsApp, marked as sent, received
// against on the deliveries screen, or closed.
class OrdersTab final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrdersTab)
public:
    explicit OrdersTab(QWidget* parent = nullptr);

    QComboBox* filterField() const { return m_filter; }
    QTableView* ordersTable() const { return m_ordersTable; }
    QTableView* linesTable() const { return m_linesTable; }
    OrderLinesModel* linesModel() const { return m_lines; }
    QPushButton* sentButton() const { return m_sent; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* receiveButton() const { return m_receive; }
    QPushButton* closeButton() const { return m_close; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* removeLineButton() const { return m_removeLine; }
    QString detailText() const;
    // The orders listed, in the table's order.
    const QList<PurchaseOrder>& orders() const { return m_shown; }
    // Chooses the order in the list (the first when it is not listed).
    void showOrder(qint64 orderId);

private:
    void present(const QList<PurchaseOrder>& orders);
    void showCurrent();
    const PurchaseOrder* current() const;
    void act(QPushButton* button);

    QList<PurchaseOrder> m_orders;
    QList<PurchaseOrder> m_shown;
    qint64 m_currentId = 0;
    qint64 m_wantedId = 0; // to choose once the list holds it
    QComboBox* m_filter = nullptr;
    ReportTableModel* m_orderRows = nullptr;
    QTableView* m_ordersTable = nullptr;
    OrderLinesModel* m_lines = nullptr;
    QTableView* m_linesTable = nullptr;
    QLabel* m_detail = nullptr;
    QPushButton* m_sent = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_receive = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_removeLine = nullptr;
};
