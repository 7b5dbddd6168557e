#pragma once

#include "database/operations_suppliers.h"

#include <QList>
#include <QWidget>

class QPushButton;
class QTableView;
class ReportTableModel;

// The suppliers: every one with contact, TIN, terms and lead time; add one, or edit the chosen
// one (double-click or Enter on its row).
class SuppliersTab final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SuppliersTab)
public:
    explicit SuppliersTab(QWidget* parent = nullptr);

    QTableView* table() const { return m_table; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* editButton() const { return m_edit; }
    const QList<Supplier>& suppliers() const { return m_suppliers; }
    // Opens the editor of the supplier (a new one for id 0).
    void edit(const Supplier& supplier);

private:
    void present(const QList<Supplier>& suppliers);

    QList<Supplier> m_suppliers;
    ReportTableModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_edit = nullptr;
};
