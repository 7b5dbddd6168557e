#include "views/buying/payables_tab.h"

#include "database/app_database.h"
#include "logic/payables.h"
#include "services/app_context.h"
#include "util/clock.h"
#include "util/formatting.h"
#include "views/buying/buying_controls.h"
#include "views/buying/payment_dialogs.h"
#include "views/reports/report_table_view.h"
#include "widgets/dialog_overlay.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

PayablesTab::PayablesTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("payablesTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 16, 0, 0);
    layout->setSpacing(12);

    auto* actions = new QHBoxLayout;
    m_pay = BuyingControls::button(QStringLiteral("Record Payment"), QStringLiteral("recordPaymentButton"),
                                   {}, QStringLiteral("payments"), this);
    m_addInvoice = BuyingControls::button(QStringLiteral("Add Invoice"), QStringLiteral("addInvoiceButton"),
                                          QStringLiteral("outlined"), QStringLiteral("receipt_long"), this);
    m_showPaid = new QCheckBox(QStringLiteral("Show paid invoices"), this);
    m_showPaid->setObjectName(QStringLiteral("showPaidBox"));
    m_showPaid->setAccessibleName(m_showPaid->text());
    actions->addWidget(m_pay);
    actions->addWidget(m_addInvoice);
    actions->addStretch(1);
    actions->addWidget(m_showPaid);
    layout->addLayout(actions);

    m_summary = BuyingControls::note(QStringLiteral("payablesSummary"), this);
    layout->addWidget(m_summary);
    QStringList ageingHeader{QStringLiteral("Supplier")};
    ageingHeader << Payables::bucketLabels() << QStringLiteral("Total");
    m_ageing = new ReportTableModel(ageingHeader, this);
    for (int c = 1; c < ageingHeader.size(); ++c)
        m_ageing->setColumnAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    m_ageingTable = BuyingControls::table(m_ageing, QStringLiteral("ageingTable"),
                                          QStringLiteral("Payables by age"), this);
    m_ageingTable->setMinimumHeight(160);
    layout->addWidget(m_ageingTable, 1);

    m_invoiceRows = new ReportTableModel({QStringLiteral("Supplier"), QStringLiteral("Invoice"),
                                          QStringLiteral("Invoice Date"), QStringLiteral("Due Date"),
                                          QStringLiteral("Amount"), QStringLiteral("Paid"),
                                          QStringLiteral("Balance"), QStringLiteral("Overdue")},
                                         this);
    for (int c : {4, 5, 6, 7})
        m_invoiceRows->setColumnAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    m_invoicesTable = BuyingControls::table(m_invoiceRows, QStringLiteral("invoicesTable"),
                                            QStringLiteral("Supplier invoices"), this);
    layout->addWidget(m_invoicesTable, 2);

    auto pay = [this] {
        const int row = BuyingControls::currentRow(m_invoicesTable);
        if (row < 0 || row >= m_invoices.size() || m_invoices[row].balance() < 0.005)
            return;
        DialogOverlay::open(new PaymentDialog(m_invoices[row], this), this);
    };
    connect(m_pay, &QPushButton::clicked, this, pay);
    connect(m_invoicesTable, &QTableView::activated, this, pay);
    connect(m_addInvoice, &QPushButton::clicked, this,
            [this] { DialogOverlay::open(new InvoiceDialog(m_suppliers, this), this); });
    connect(m_showPaid, &QCheckBox::toggled, this, &PayablesTab::subscribe);
    watchSuppliers(AppContext::instance().database()).listen(this, [this](const QList<Supplier>& suppliers) {
        m_suppliers.clear();
        for (const Supplier& s : suppliers)
            if (s.isActive)
                m_suppliers.append(s);
    });
    subscribe();
}

QString PayablesTab::summaryText() const
{
    return m_summary->text();
}

void PayablesTab::subscribe()
{
    delete m_subscription;
    m_subscription = watchInvoices(AppContext::instance().database(), !m_showPaid->isChecked())
                         .listen(this, [this](const QList<SupplierInvoice>& invoices) { present(invoices); });
}

void PayablesTab::present(const QList<SupplierInvoice>& invoices)
{
    m_invoices = invoices;
    const QDate today = Clock::today();
    QList<QStringList> ageingRows;
    const QList<Payables::SupplierAgeing> ageing = Payables::ageing(invoices, today);
    for (const Payables::SupplierAgeing& row : ageing) {
        QStringList cells{row.supplier};
        for (const double amount : row.amounts)
            cells << Fmt::money(amount);
        cells << Fmt::money(row.total());
        ageingRows << cells;
    }
    m_ageing->setTextRows(ageingRows);
    QList<QStringList> rows;
    for (const SupplierInvoice& i : invoices) {
        const qint64 late = Payables::daysOverdue(i.dueDate, today);
        rows.append({i.supplierName, i.invoiceNumber, Fmt::shownDate(i.invoiceDate),
                     Fmt::shownDate(i.dueDate), Fmt::money(i.amount), Fmt::money(i.paid),
                     Fmt::money(i.balance()),
                     i.balance() < 0.005 ? QStringLiteral("Paid")
                     : late > 0          ? QStringLiteral("%1 days").arg(late)
                                         : QStringLiteral("Not yet due")});
    }
    m_invoiceRows->setTextRows(rows);
    const Payables::SupplierAgeing& total = ageing.last();
    m_summary->setText(total.invoices == 0 ? QStringLiteral("Nothing is owed to any supplier")
                                           : QStringLiteral("%1 owed on %2 %3, %4 of it past due")
                                                 .arg(Fmt::money(total.total()))
                                                 .arg(total.invoices)
                                                 .arg(total.invoices == 1 ? QStringLiteral("invoice")
                                                                          : QStringLiteral("invoices"),
                                                      Fmt::money(total.total() - total.amounts[0])));
    m_pay->setEnabled(!invoices.isEmpty());
}
