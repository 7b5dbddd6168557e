#include "views/buying/returns_tab.h"

#include "config/app_theme.h"
#include "database/app_database.h"
#include "logic/buying_figures.h"
#include "services/app_context.h"
#include "services/settings_service.h"
#include "util/clock.h"
#include "util/formatting.h"
#include "views/buying/buying_controls.h"
#include "views/buying/return_dialogs.h"
#include "views/reports/report_table_view.h"
#include "widgets/dialog_overlay.h"
#include "widgets/elastic_column.h"
#include "widgets/message_bar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

const QList<int>& ReturnsTab::windows()
{
    static const QList<int> days{90, 60, 30};
    return days;
}

ReturnsTab::ReturnsTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("returnsTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 16, 0, 0);
    layout->setSpacing(12);

    auto* actions = new QHBoxLayout;
    m_window = BuyingControls::comboBox(QStringLiteral("Expiring within"),
                                        QStringLiteral("expiryWindowField"), this);
    for (const int days : windows())
        m_window->addItem(QStringLiteral("Expiring within %1 days").arg(days), days);
    m_return =
        BuyingControls::button(QStringLiteral("Return to Supplier"), QStringLiteral("returnToSupplierButton"),
                               {}, QStringLiteral("local_shipping"), this);
    m_return->setToolTip(QStringLiteral("Sends the selected batches back with a printed return note"));
    actions->addWidget(m_window);
    actions->addStretch(1);
    actions->addWidget(m_return);
    layout->addLayout(actions);
    m_note = BuyingControls::note(QStringLiteral("nearExpiryNote"), this);
    layout->addWidget(m_note);

    m_batchRows =
        new ReportTableModel({QStringLiteral("Supplier"), QStringLiteral("Drug"), QStringLiteral("Batch"),
                              QStringLiteral("Expiry"), QStringLiteral("Days Left"), QStringLiteral("Units"),
                              QStringLiteral("Value at Cost")},
                             this);
    for (int c : {4, 5, 6})
        m_batchRows->setColumnAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    m_batchesTable = BuyingControls::table(m_batchRows, QStringLiteral("nearExpiryTable"),
                                           QStringLiteral("Batches near expiry"), this);
    m_batchesTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ElasticColumn::apply(m_batchesTable, 1, 200); // the drug's name gives way before the value
    layout->addWidget(m_batchesTable, 3);

    auto* heading = new QLabel(QStringLiteral("Returns to Suppliers"), this);
    heading->setObjectName(QStringLiteral("returnsHeading"));
    heading->setFont(AppTheme::font(16, 600));
    m_print = BuyingControls::button(QStringLiteral("Print Return Note"), QStringLiteral("printReturnButton"),
                                     QStringLiteral("outlined"), QStringLiteral("print"), this);
    m_credit =
        BuyingControls::button(QStringLiteral("Record Credit Note"), QStringLiteral("recordCreditButton"),
                               QStringLiteral("outlined"), QStringLiteral("receipt_long"), this);
    layout->addWidget(heading);
    layout->addWidget(BuyingControls::row({m_print, m_credit}, this));
    m_returnRows = new ReportTableModel({QStringLiteral("Return"), QStringLiteral("Supplier"),
                                         QStringLiteral("Date"), QStringLiteral("Reason"),
                                         QStringLiteral("Units"), QStringLiteral("Value at Cost"),
                                         QStringLiteral("Status"), QStringLiteral("Credit Note")},
                                        this);
    for (int c : {4, 5})
        m_returnRows->setColumnAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    m_returnsTable = BuyingControls::table(m_returnRows, QStringLiteral("returnsTable"),
                                           QStringLiteral("Returns to suppliers"), this);
    layout->addWidget(m_returnsTable, 2);

    AppDatabase& database = AppContext::instance().database();
    connect(m_window, &QComboBox::currentIndexChanged, this, &ReturnsTab::subscribe);
    connect(m_return, &QPushButton::clicked, this, &ReturnsTab::returnSelected);
    auto chosenReturn = [this]() -> const SupplierReturn* {
        const int row = BuyingControls::currentRow(m_returnsTable);
        return row >= 0 && row < m_returns.size() ? &m_returns[row] : nullptr;
    };
    connect(m_print, &QPushButton::clicked, this, [this, chosenReturn] {
        if (const SupplierReturn* r = chosenReturn())
            BuyingControls::preview(
                this, BuyingFigures::returnDocument(*r, AppContext::instance().settings().company()));
    });
    connect(m_credit, &QPushButton::clicked, this, [this, chosenReturn] {
        const SupplierReturn* r = chosenReturn();
        if (!r)
            return;
        if (r->creditNoteNumber) {
            MessageBar::show(
                this, QStringLiteral("The credit note of %1 is recorded").arg(Buying::returnNumber(r->id)),
                MessageBar::Kind::Warning);
            return;
        }
        DialogOverlay::open(new CreditDialog(*r, this), this);
    });
    watchSuppliers(database).listen(this, [this](const QList<Supplier>& suppliers) {
        m_suppliers.clear();
        for (const Supplier& s : suppliers)
            if (s.isActive)
                m_suppliers.append(s);
    });
    watchSupplierReturns(database).listen(this,
                                          [this](const QList<SupplierReturn>& r) { presentReturns(r); });
    subscribe();
}

QString ReturnsTab::batchesNote() const
{
    return m_note->text();
}

void ReturnsTab::subscribe()
{
    delete m_subscription;
    m_subscription = watchNearExpiry(AppContext::instance().database(), m_window->currentData().toInt())
                         .listen(this, [this](const QList<NearExpiryBatch>& b) { presentBatches(b); });
}

void ReturnsTab::presentBatches(const QList<NearExpiryBatch>& batches)
{
    // By supplier, then by expiry.
    m_batches = batches;
    std::stable_sort(
        m_batches.begin(), m_batches.end(), [](const NearExpiryBatch& a, const NearExpiryBatch& b) {
            const int bySupplier = QString::compare(a.supplierName, b.supplierName, Qt::CaseInsensitive);
            return bySupplier != 0 ? bySupplier < 0 : a.expiryDate < b.expiryDate;
        });
    const QDate today = Clock::today();
    QList<QStringList> rows;
    double value = 0;
    for (const NearExpiryBatch& b : std::as_const(m_batches)) {
        const qint64 left = today.daysTo(b.expiryDate);
        rows.append({b.supplierName, b.drugName, b.batchNumber, Fmt::shownDate(b.expiryDate),
                     left < 0 ? QStringLiteral("Expired") : QString::number(left),
                     Fmt::grouped(double(b.quantity)), Fmt::money(b.value())});
        value += b.value();
    }
    m_batchRows->setTextRows(rows);
    m_note->setText(m_batches.isEmpty()
                        ? QStringLiteral("No batch with stock expires within %1 days")
                              .arg(m_window->currentData().toInt())
                        : QStringLiteral("%1 batches, %2 at cost; select a supplier's batches and "
                                         "press Return to Supplier")
                              .arg(m_batches.size())
                              .arg(Fmt::money(value)));
    m_return->setEnabled(!m_batches.isEmpty());
}

void ReturnsTab::presentReturns(const QList<SupplierReturn>& returns)
{
    m_returns = returns;
    QList<QStringList> rows;
    for (const SupplierReturn& r : returns) {
        qint64 units = 0;
        for (const SupplierReturnLine& line : r.lines)
            units += line.quantity;
        rows.append({Buying::returnNumber(r.id), r.supplier.name, Fmt::shownDate(r.createdAt), r.reason,
                     Fmt::grouped(double(units)), Fmt::money(r.value), r.status,
                     r.creditNoteNumber ? QStringLiteral("%1, %2").arg(*r.creditNoteNumber,
                                                                       Fmt::money(r.creditAmount.value_or(0)))
                                        : QString()});
    }
    m_returnRows->setTextRows(rows);
    m_print->setEnabled(!returns.isEmpty());
    m_credit->setEnabled(!returns.isEmpty());
}

QList<NearExpiryBatch> ReturnsTab::selectedBatches() const
{
    QList<NearExpiryBatch> chosen;
    for (const QModelIndex& index : m_batchesTable->selectionModel()->selectedRows())
        if (index.row() < m_batches.size())
            chosen.append(m_batches[index.row()]);
    std::stable_sort(chosen.begin(), chosen.end(), [](const NearExpiryBatch& a, const NearExpiryBatch& b) {
        return a.expiryDate < b.expiryDate;
    });
    return chosen;
}

void ReturnsTab::returnSelected()
{
    const QList<NearExpiryBatch> chosen = selectedBatches();
    if (chosen.isEmpty()) {
        MessageBar::show(this, QStringLiteral("Select the batches to return first"),
                         MessageBar::Kind::Warning);
        return;
    }
    for (const NearExpiryBatch& b : chosen)
        if (b.supplierId != chosen.first().supplierId) {
            MessageBar::show(
                this, QStringLiteral("A return note goes to one supplier: select that supplier's batches"),
                MessageBar::Kind::Warning);
            return;
        }
    auto* dialog = new ReturnDialog(chosen, m_suppliers, this);
    connect(dialog, &ReturnDialog::made, this, [this](const SupplierReturn& r) {
        MessageBar::show(this,
                         QStringLiteral("%1 made: %2 at cost, awaiting the credit note")
                             .arg(Buying::returnNumber(r.id), Fmt::money(r.value)),
                         MessageBar::Kind::Success);
        BuyingControls::preview(
            this, BuyingFigures::returnDocument(r, AppContext::instance().settings().company()));
    });
    DialogOverlay::open(dialog, this);
}
