#include "views/buying/orders_tab.h"

#include "config/app_theme.h"
#include "database/app_database.h"
#include "database/buying_tables.h"
#include "logic/buying_figures.h"
#include "services/app_context.h"
#include "services/settings_service.h"
#include "util/formatting.h"
#include "util/futures.h"
#include "views/buying/buying_controls.h"
#include "views/buying/order_lines_model.h"
#include "views/deliveries/deliveries_page.h"
#include "views/reports/report_table_view.h"
#include "views/routes.h"
#include "widgets/elastic_column.h"
#include "widgets/message_bar.h"
#include "widgets/navigation_request.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

using BuyingTables::OrderStatus::draft;

namespace {

QString dayOf(const std::optional<QDateTime>& moment)
{
    return moment ? Fmt::shownDate(*moment) : QString();
}

} // namespace

OrdersTab::OrdersTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ordersTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 16, 0, 0);
    layout->setSpacing(12);

    auto* top = new QHBoxLayout;
    m_filter =
        BuyingControls::comboBox(QStringLiteral("Orders shown"), QStringLiteral("ordersFilterField"), this);
    m_filter->addItems({QStringLiteral("Open orders"), QStringLiteral("All orders")});
    top->addWidget(m_filter);
    top->addStretch(1);
    layout->addLayout(top);

    m_orderRows =
        new ReportTableModel({QStringLiteral("Order"), QStringLiteral("Supplier"), QStringLiteral("Status"),
                              QStringLiteral("Created"), QStringLiteral("Sent"), QStringLiteral("Lines"),
                              QStringLiteral("Value"), QStringLiteral("Outstanding")},
                             this);
    for (int c : {5, 6, 7})
        m_orderRows->setColumnAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    m_ordersTable = BuyingControls::table(m_orderRows, QStringLiteral("ordersTable"),
                                          QStringLiteral("Purchase orders"), this);
    layout->addWidget(m_ordersTable, 1);

    m_detail = new QLabel(this);
    m_detail->setObjectName(QStringLiteral("orderDetail"));
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setWordWrap(true);
    m_detail->setFont(AppTheme::font(14, 600));
    layout->addWidget(m_detail);
    m_sent = BuyingControls::button(QStringLiteral("Mark as Sent"), QStringLiteral("markSentButton"), {},
                                    QStringLiteral("check"), this);
    m_print = BuyingControls::button(QStringLiteral("Print or Save PDF"), QStringLiteral("printOrderButton"),
                                     QStringLiteral("outlined"), QStringLiteral("print"), this);
    m_copy = BuyingControls::button(QStringLiteral("Copy as Text"), QStringLiteral("copyOrderButton"),
                                    QStringLiteral("outlined"), QStringLiteral("email"), this);
    m_copy->setToolTip(QStringLiteral("Copies the order as a message for e-mail or WhatsApp"));
    m_receive =
        BuyingControls::button(QStringLiteral("Receive Delivery"), QStringLiteral("receiveOrderButton"),
                               QStringLiteral("outlined"), QStringLiteral("local_shipping"), this);
    m_close = BuyingControls::button(QStringLiteral("Close Order"), QStringLiteral("closeOrderButton"),
                                     QStringLiteral("text"), {}, this);
    m_close->setToolTip(
        QStringLiteral("Nothing more is expected: what is outstanding is no longer on order"));
    layout->addWidget(BuyingControls::row({m_sent, m_print, m_copy, m_receive, m_close}, this));

    m_lines = new OrderLinesModel(this);
    m_linesTable = BuyingControls::table(m_lines, QStringLiteral("orderLinesTable"),
                                         QStringLiteral("Order lines"), this);
    m_linesTable->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
    m_linesTable->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_linesTable->horizontalHeader()->setStretchLastSection(false);
    ElasticColumn::apply(m_linesTable, OrderLinesModel::Drug, 220);
    layout->addWidget(m_linesTable, 2);
    auto* draftActions = new QHBoxLayout;
    m_removeLine =
        BuyingControls::button(QStringLiteral("Remove Line"), QStringLiteral("removeOrderLineButton"),
                               QStringLiteral("text"), {}, this);
    m_save = BuyingControls::button(QStringLiteral("Save Draft"), QStringLiteral("saveDraftButton"),
                                    QStringLiteral("secondary"), QStringLiteral("save"), this);
    draftActions->addStretch(1);
    draftActions->addWidget(m_removeLine);
    draftActions->addWidget(m_save);
    layout->addLayout(draftActions);

    connect(m_filter, &QComboBox::currentIndexChanged, this, [this] { present(m_orders); });
    connect(m_ordersTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        const int row = BuyingControls::currentRow(m_ordersTable);
        m_currentId = row >= 0 && row < m_shown.size() ? m_shown[row].id : 0;
        showCurrent();
    });
    for (QPushButton* b : {m_sent, m_print, m_copy, m_receive, m_close, m_save})
        connect(b, &QPushButton::clicked, this, [this, b] { act(b); });
    connect(m_removeLine, &QPushButton::clicked, this,
            [this] { m_lines->removeLine(BuyingControls::currentRow(m_linesTable)); });
    connect(m_lines, &OrderLinesModel::edited, this,
            [this] { m_save->setEnabled(m_lines->isChanged() && !m_lines->lines().isEmpty()); });
    watchPurchaseOrders(AppContext::instance().database())
        .listen(this, [this](const QList<PurchaseOrder>& o) { present(o); });
    showCurrent();
}

QString OrdersTab::detailText() const
{
    return m_detail->text();
}

void OrdersTab::showOrder(qint64 orderId)
{
    m_wantedId = orderId;
    present(m_orders);
}

void OrdersTab::present(const QList<PurchaseOrder>& orders)
{
    m_orders = orders;
    m_shown.clear();
    if (m_wantedId != 0 && std::any_of(orders.cbegin(), orders.cend(),
                                       [this](const PurchaseOrder& o) { return o.id == m_wantedId; }))
        m_currentId = std::exchange(m_wantedId, 0);
    const bool openOnly = m_filter->currentIndex() == 0;
    for (const PurchaseOrder& o : orders)
        if (!openOnly || o.isOpen() || o.id == m_currentId)
            m_shown.append(o);
    QList<QStringList> rows;
    int currentRow = -1;
    for (int row = 0; row < m_shown.size(); ++row) {
        const PurchaseOrder& o = m_shown[row];
        rows.append({Buying::orderNumber(o.id), o.supplier.name, o.status, Fmt::shownDate(o.createdAt),
                     dayOf(o.sentAt), QString::number(o.lines.size()), Fmt::money(o.value()),
                     Fmt::grouped(double(o.outstandingUnits()))});
        if (o.id == m_currentId)
            currentRow = row;
    }
    const QSignalBlocker blocker(m_ordersTable->selectionModel());
    m_orderRows->setTextRows(rows);
    if (currentRow < 0 && !m_shown.isEmpty())
        currentRow = 0;
    m_currentId = currentRow >= 0 ? m_shown[currentRow].id : 0;
    if (currentRow >= 0)
        m_ordersTable->setCurrentIndex(m_orderRows->index(currentRow, 0));
    showCurrent();
}

const PurchaseOrder* OrdersTab::current() const
{
    for (const PurchaseOrder& o : m_shown)
        if (o.id == m_currentId)
            return &o;
    return nullptr;
}

void OrdersTab::showCurrent()
{
    const PurchaseOrder* order = current();
    // A draft being typed over keeps its entries when the list is read again.
    if (!order || !m_lines->isChanged() || m_lines->lines().isEmpty())
        m_lines->setOrder(order ? *order : PurchaseOrder{});
    m_detail->setText(
        order ? QStringLiteral("%1 · %2 · %3 · %4 · %5 units outstanding")
                    .arg(Buying::orderNumber(order->id), order->supplier.name, order->status,
                         Fmt::money(order->value()), Fmt::grouped(double(order->outstandingUnits())))
              : QStringLiteral("No purchase order yet: make them from the reorder suggestions"));
    const bool open = order && order->isOpen();
    m_sent->setEnabled(order && order->status == draft);
    m_print->setEnabled(order);
    m_copy->setEnabled(order);
    m_receive->setEnabled(open);
    m_close->setEnabled(open);
    m_removeLine->setVisible(m_lines->isEditable());
    m_save->setVisible(m_lines->isEditable());
    m_save->setEnabled(m_lines->isChanged() && !m_lines->lines().isEmpty());
}

void OrdersTab::act(QPushButton* button)
{
    const PurchaseOrder* order = current();
    if (!order)
        return;
    AppDatabase& database = AppContext::instance().database();
    const qint64 id = order->id;
    const QString number = Buying::orderNumber(id);
    auto report = [this](const QString& prefix) {
        return [this, prefix](const QString& error) {
            MessageBar::show(this, prefix + error, MessageBar::Kind::Error);
        };
    };
    const CompanySettings& company = AppContext::instance().settings().company();
    if (button == m_print) {
        BuyingControls::preview(this, BuyingFigures::orderDocument(*order, company));
    } else if (button == m_copy) {
        QGuiApplication::clipboard()->setText(BuyingFigures::orderText(*order, company));
        MessageBar::show(
            this,
            order->status == draft
                ? QStringLiteral("%1 copied: paste it into the e-mail or WhatsApp message, then mark it "
                                 "as sent")
                      .arg(number)
                : QStringLiteral("%1 copied").arg(number),
            MessageBar::Kind::Success);
    } else if (button == m_sent) {
        Futures::observe(
            markOrderSent(database, id), this,
            [this, number] {
                MessageBar::show(this, number + QStringLiteral(" sent"), MessageBar::Kind::Success);
            },
            report(QStringLiteral("Error sending order: ")));
    } else if (button == m_close) {
        Futures::observe(
            closeOrder(database, id), this,
            [this, number] {
                MessageBar::show(this, number + QStringLiteral(" closed"), MessageBar::Kind::Success);
            },
            report(QStringLiteral("Error closing order: ")));
    } else if (button == m_save) {
        const QList<OrderLine> lines = m_lines->lines();
        Futures::observe(
            saveOrder(database, id, lines, order->notes), this,
            [this, number] {
                // The stored lines are the list's (now, or once it is read again).
                m_lines->setOrder(PurchaseOrder{});
                showCurrent();
                MessageBar::show(this, number + QStringLiteral(" saved"), MessageBar::Kind::Success);
            },
            report(QStringLiteral("Error saving order: ")));
    } else if (button == m_receive) {
        DeliveriesPage::receiveNext(id);
        NavigationRequest::raise(this, Routes::deliveries);
    }
}
