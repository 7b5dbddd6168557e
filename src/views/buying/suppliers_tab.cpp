/*
 * Shows the suppliers as a table and opens the supplier dialog to add or change one. A database
 * watch set up in the constructor passes each list to present, which stores it and fills the table
 * in the same order, so a table row is also the index into m_suppliers. Saving is the dialog's
 * work; the tab then only shows a message and leaves the rows to the watch.
 */
#include "views/buying/suppliers_tab.h"

#include "database/app_database.h"
#include "services/app_context.h"
#include "views/buying/buying_controls.h"
#include "views/buying/supplier_dialog.h"
#include "views/reports/report_table_view.h"
#include "widgets/dialog_overlay.h"
#include "widgets/message_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTableView>
#include <QVBoxLayout>

SuppliersTab::SuppliersTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("suppliersTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 16, 0, 0);
    layout->setSpacing(12);
    auto* actions = new QHBoxLayout;
    m_add = BuyingControls::button(QStringLiteral("Add Supplier"), QStringLiteral("addSupplierButton"), {},
                                   QStringLiteral("add"), this);
    m_edit = BuyingControls::button(QStringLiteral("Edit Supplier"), QStringLiteral("editSupplierButton"),
                                    QStringLiteral("outlined"), QStringLiteral("edit"), this);
    actions->addWidget(m_add);
    actions->addWidget(m_edit);
    actions->addStretch(1);
    layout->addLayout(actions);

    m_model =
        new ReportTableModel({QStringLiteral("Supplier"), QStringLiteral("Contact Person"),
                              QStringLiteral("Phone"), QStringLiteral("E-mail"), QStringLiteral("TIN"),
                              QStringLiteral("Terms"), QStringLiteral("Lead Time"), QStringLiteral("Status")},
                             this);
    m_table =
        BuyingControls::table(m_model, QStringLiteral("suppliersTable"), QStringLiteral("Suppliers"), this);
    layout->addWidget(m_table, 1);

    // A default-made supplier opens the dialog with nothing filled in, as one to add.
    connect(m_add, &QPushButton::clicked, this, [this] { edit(Supplier{}); });
    auto editCurrent = [this] {
        const int row = BuyingControls::currentRow(m_table);
        // Having no current row, or one past the end of the list, is ruled out before the supplier
        // is read.
        if (row >= 0 && row < m_suppliers.size())
            edit(m_suppliers[row]);
    };
    connect(m_edit, &QPushButton::clicked, this, editCurrent);
    connect(m_table, &QTableView::doubleClicked, this, editCurrent);
    connect(m_table, &QTableView::activated, this, editCurrent);
    watchSuppliers(AppContext::instance().database()).listen(this, [this](const QList<Supplier>& s) {
        present(s);
    });
}

void SuppliersTab::edit(const Supplier& supplier)
{
    auto* dialog = new SupplierDialog(supplier, this);
    // The name is copied because saved arrives later, when present may have replaced m_suppliers
    // and the reference no longer holds. An empty name means the dialog was opened to add.
    connect(dialog, &SupplierDialog::saved, this, [this, name = supplier.name](qint64) {
        MessageBar::show(this,
                         name.isEmpty() ? QStringLiteral("Supplier added") : QStringLiteral("Supplier saved"),
                         MessageBar::Kind::Success);
    });
    DialogOverlay::open(dialog, this);
}

void SuppliersTab::present(const QList<Supplier>& suppliers)
{
    // Kept in step with the rows below: sorting or filtering only one of the two would make Edit
    // open a different supplier.
    m_suppliers = suppliers;
    QList<QStringList> rows;
    for (const Supplier& s : suppliers)
        rows.append({s.name, s.contactPerson.value_or(QString()), s.phone.value_or(QString()),
                     s.email.value_or(QString()), s.tin.value_or(QString()),
                     QStringLiteral("%1 days").arg(s.paymentTermsDays),
                     QStringLiteral("%1 days").arg(s.leadTimeDays),
                     s.isActive ? QStringLiteral("Active") : QStringLiteral("Inactive")});
    m_model->setTextRows(rows);
    // With no suppliers there is nothing to edit; the next list that has some enables the button
    // again.
    m_edit->setEnabled(!suppliers.isEmpty());
}
