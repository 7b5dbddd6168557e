#include "views/sales/sales_history_dialog.h"

#include "config/app_theme.h"
#include "database/app_database.h"
#include "database/operations_fiscal.h"
#include "database/operations_sales.h"
#include "database/sales_history_queries.h"
#include "documents/stored_receipts.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "services/receipt_printer.h"
#include "util/clock.h"
#include "util/formatting.h"
#include "util/futures.h"
#include "views/reports/period_chip.h"
#include "views/reports/period_selector.h"
#include "views/sales/cash_up_dialog.h"
#include "views/sales/return_items_dialog.h"
#include "views/sales/sale_details_panel.h"
#include "views/sales/sale_history_model.h"
#include "views/sales/void_sale_dialog.h"
#include "widgets/dialog_overlay.h"
#include "widgets/message_bar.h"
#include "widgets/progress_ring.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {
const QString searchHint = QStringLiteral("Search by receipt number, customer name or phone");
}

SalesHistoryDialog::SalesHistoryDialog(AppDatabase& database, const ReportPeriod& period, QWidget* parent)
    : QDialog(parent), m_database(database)
{
    setObjectName(QStringLiteral("salesHistoryDialog"));
    setWindowTitle(QStringLiteral("Sales History"));
    setAttribute(Qt::WA_DeleteOnClose);
    setSizeGripEnabled(true);
    setStyleSheet(QStringLiteral("#salesHistoryDialog { background: palette(base); }"));
    const AuthService& auth = AppContext::instance().auth();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);

    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Sales History"), this);
    title->setObjectName(QStringLiteral("salesHistoryTitle"));
    title->setFont(AppTheme::font(20, 600));
    titleRow->addWidget(title, 1);
    m_chip = new PeriodChip(this);
    m_selector = new PeriodSelector(m_chip, period, this);
    titleRow->addWidget(m_chip);
    layout->addLayout(titleRow);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("salesHistorySearch"));
    m_search->setPlaceholderText(searchHint);
    m_search->setAccessibleName(searchHint);
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumHeight(40);
    m_search->addAction(AppTheme::icon(QStringLiteral("search"), QColor::fromRgb(AppTheme::textHint)),
                        QLineEdit::LeadingPosition);
    layout->addWidget(m_search);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("salesHistorySummary"));
    m_summary->setStyleSheet(
        QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textSecondary).name()));
    layout->addWidget(m_summary);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    m_pages = new QStackedWidget(splitter);
    m_loading = new QWidget(m_pages);
    auto* loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(new ProgressRing(QColor::fromRgb(AppTheme::primary), 36, m_loading), 0,
                             Qt::AlignCenter);
    m_empty = new QLabel(m_pages);
    m_empty->setObjectName(QStringLiteral("salesHistoryEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setStyleSheet(
        QStringLiteral("color: %1; font-size: 16px;").arg(QColor::fromRgb(AppTheme::textHint).name()));
    m_errorLabel = new QLabel(m_pages);
    m_errorLabel->setObjectName(QStringLiteral("salesHistoryError"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::error).name()));

    m_model = new SaleHistoryModel(database, this);
    m_table = new QTableView(m_pages);
    m_table->setObjectName(QStringLiteral("salesHistoryTable"));
    m_table->setAccessibleName(QStringLiteral("Sales"));
    AppTheme::setupTable(m_table);
    m_table->setModel(m_model);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the list for the sale's actions; the arrows move between sales.
    m_table->setTabKeyNavigation(false);
    m_table->setSortingEnabled(true);
    m_table->horizontalHeader()->setSortIndicator(SaleHistoryModel::DateColumn, Qt::DescendingOrder);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->horizontalHeader()->setSectionResizeMode(SaleHistoryModel::CustomerColumn, QHeaderView::Stretch);
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->verticalHeader()->setDefaultSectionSize(36);
    m_table->viewport()->installEventFilter(this);

    m_pages->addWidget(m_loading);
    m_pages->addWidget(m_empty);
    m_pages->addWidget(m_table);
    m_pages->addWidget(m_errorLabel);

    const bool mayCorrect =
        auth.hasPermission(Permission::Sales) || auth.hasPermission(Permission::ApproveVoids);
    m_details = new SaleDetailsPanel(mayCorrect, splitter);
    splitter->addWidget(m_pages);
    splitter->addWidget(m_details);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);

    auto* buttons = new QHBoxLayout;
    m_cashUp = new QPushButton(AppTheme::icon(QStringLiteral("point_of_sale"), Qt::white, 18),
                               QStringLiteral("Cash Up"), this);
    m_cashUp->setObjectName(QStringLiteral("cashUpButton"));
    m_cashUp->setAccessibleName(QStringLiteral("Cash Up"));
    m_cashUp->setToolTip(QStringLiteral("Count the till and close a day"));
    m_cashUp->setProperty("kind", QStringLiteral("secondary"));
    m_cashUp->setVisible(auth.hasPermission(Permission::Sales));
    m_cashUp->setAutoDefault(false);
    buttons->addWidget(m_cashUp);
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("salesHistoryClose"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setProperty("kind", QStringLiteral("text"));
    close->setAutoDefault(false);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    m_searchDelay = new QTimer(this);
    m_searchDelay->setSingleShot(true);
    m_searchDelay->setInterval(250); // a search per pause in typing, not per key
    connect(m_search, &QLineEdit::textChanged, m_searchDelay, qOverload<>(&QTimer::start));
    connect(m_searchDelay, &QTimer::timeout, this, [this] { applyFilter(); });
    connect(m_search, &QLineEdit::returnPressed, this, &SalesHistoryDialog::searchEntered);
    connect(m_selector, &PeriodSelector::periodChosen, this, [this] { applyFilter(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_cashUp, &QPushButton::clicked, this, &SalesHistoryDialog::cashUp);
    connect(m_model, &SaleHistoryModel::totalsChanged, this, [this] {
        showTotals();
        if (m_follow != Follow::Nothing)
            followList();
        else if (m_model->totals().count == 0)
            closeSale();
        reloadSale();
    });
    connect(m_model, &SaleHistoryModel::loadFailed, this, [this](const QString& error) {
        m_errorLabel->setText(QStringLiteral("Error loading sales: ") + error);
        m_pages->setCurrentWidget(m_errorLabel);
    });
    connect(m_model, &SaleHistoryModel::pageLoaded, this, [this] {
        if (m_follow != Follow::Nothing) {
            followList();
            return;
        }
        if (m_rowToOpen >= 0) {
            if (const auto row = m_model->rowAt(m_rowToOpen)) {
                m_rowToOpen = -1;
                openSale(row->sale.id);
            }
            return;
        }
        // Rows move when sales come in; the sale that is open stays the chosen row.
        if (!m_selectedSaleId)
            return;
        const int row = m_model->rowOfSale(*m_selectedSaleId);
        if (row >= 0 && m_table->currentIndex().row() != row) {
            const QSignalBlocker blocker(m_table->selectionModel());
            m_table->selectionModel()->setCurrentIndex(
                m_model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            m_table->viewport()->update();
        }
    });
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // A row whose page is still being read opens when it arrives.
                m_rowToOpen = -1;
                if (const auto row = m_model->rowAt(current.row()))
                    openSale(row->sale.id);
                else
                    m_rowToOpen = current.row();
            });
    connect(m_details, &SaleDetailsPanel::printCopyRequested, this, &SalesHistoryDialog::printCopy);
    connect(m_details, &SaleDetailsPanel::voidRequested, this, &SalesHistoryDialog::voidSale);
    connect(m_details, &SaleDetailsPanel::returnRequested, this, &SalesHistoryDialog::returnItems);

    setFocusProxy(m_search);
    // A window left to size itself gets at most two thirds of the screen: too narrow for the
    // table beside the sale's details on a 1024 px screen.
    resize(sizeHint());
    m_splitter = splitter;
    connect(splitter, &QSplitter::splitterMoved, this, [this] { m_splitterMoved = true; });
    applyFilter(Follow::Nothing);
}

bool SalesHistoryDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return QDialog::eventFilter(watched, event);
}

QList<SalesHistoryDialog::ColumnRoom> SalesHistoryDialog::columnRooms() const
{
    m_table->ensurePolished(); // the style sheet's font and cell padding (10 px a side)
    const QFontMetrics metrics = m_table->fontMetrics();
    auto room = [&](const QString& widest, int column) {
        const QString title = SaleHistoryModel::columnTitle(column);
        return std::max(metrics.horizontalAdvance(widest), metrics.horizontalAdvance(title) + 16) + 28;
    };
    // Kept in this order of need: a narrow list lets the last ones go (the open sale names them
    // all beside it), never the receipt, its time, amount or status.
    return {{SaleHistoryModel::ReceiptColumn, room(QStringLiteral("RCP1799052299324"), 0)},
            {SaleHistoryModel::DateColumn, room(QStringLiteral("00/00/0000 00:00"), 1)},
            {SaleHistoryModel::AmountColumn, room(QStringLiteral("UGX 000,000"), 5)},
            {SaleHistoryModel::StatusColumn, room(QStringLiteral("Completed"), 6)},
            {SaleHistoryModel::CustomerColumn, 150},
            {SaleHistoryModel::PaymentColumn, room(QStringLiteral("Mobile Money"), 4)},
            {SaleHistoryModel::CashierColumn, 140}};
}

void SalesHistoryDialog::fitColumns()
{
    const QList<ColumnRoom> rooms = columnRooms();
    const int available = m_table->viewport()->width();
    int used = 0;
    for (qsizetype i = 0; i < rooms.size(); ++i) {
        const bool kept = i < 4 || used + rooms[i].width <= available;
        m_table->setColumnHidden(rooms[i].column, !kept);
        if (kept)
            used += rooms[i].width;
        if (rooms[i].column != SaleHistoryModel::CustomerColumn) // it stretches
            m_table->setColumnWidth(rooms[i].column, rooms[i].width);
    }
}

void SalesHistoryDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (m_splitterMoved)
        return;
    // The list takes three fifths, but on a small screen what its four first columns need, and
    // the open sale the rest: its lines and actions read whole.
    const QList<ColumnRoom> rooms = columnRooms();
    int needed = 2 * m_table->frameWidth() + m_table->verticalScrollBar()->sizeHint().width();
    for (qsizetype i = 0; i < 4; ++i)
        needed += rooms[i].width;
    const int room = m_splitter->width();
    const int list = std::max(needed, room * 3 / 5);
    m_splitter->setSizes({list, std::max(room - list, m_details->minimumWidth())});
}

void SalesHistoryDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The cursor waits in the search, for a receipt's number or its barcode.
    if (!m_focused) {
        m_focused = true;
        m_search->setFocus(Qt::OtherFocusReason);
    }
}

QSize SalesHistoryDialog::sizeHint() const
{
    QSize wanted(1120, 700);
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        wanted = wanted.boundedTo(screen->availableSize() - QSize(40, 40));
    return wanted.expandedTo(QSize(760, 480));
}

void SalesHistoryDialog::findReceipt(const QString& receiptNumber)
{
    const QString number = receiptNumber.trimmed();
    if (const std::optional<QDateTime> moment = Ops::receiptNumberTime(number)) {
        const QDate day = moment->toLocalTime().date();
        m_selector->setPeriod(ReportPeriod::custom(day, day));
    }
    {
        const QSignalBlocker blocker(m_search);
        m_search->setText(number);
    }
    m_focusListWhenFound = true;
    applyFilter(Follow::OpenFirst);
}

void SalesHistoryDialog::searchEntered()
{
    // Enter (a scanner sends it after the code) searches at once; a receipt's number also moves to
    // its day and opens its sale.
    const QString text = m_search->text().trimmed();
    if (Ops::receiptNumberTime(text)) {
        findReceipt(text);
        return;
    }
    m_focusListWhenFound = true;
    applyFilter(Follow::OpenFirst);
}

void SalesHistoryDialog::followList()
{
    // Once the new list's totals and its first rows are there.
    if (!m_model->hasTotals() || (m_model->rowCount() > 0 && !m_model->rowAt(0)))
        return;
    const Follow follow = std::exchange(m_follow, Follow::Nothing);
    const int kept = m_selectedSaleId ? m_model->rowOfSale(*m_selectedSaleId) : -1;
    const int row = kept >= 0                                                                      ? kept
                    : m_model->rowCount() > 0 && (m_selectedSaleId || follow == Follow::OpenFirst) ? 0
                                                                                                   : -1;
    if (row >= 0) {
        // The view may have kept the current row through the reset: opened here, not by its signal.
        selectRow(row);
        openSale(m_model->rowAt(row)->sale.id);
    } else {
        closeSale();
    }
    if (std::exchange(m_focusListWhenFound, false) && m_selectedSaleId)
        m_table->setFocus(Qt::OtherFocusReason);
}

void SalesHistoryDialog::closeSale()
{
    m_selectedSaleId.reset();
    ++m_detailsRequest; // a details read still on its way is for a sale no longer open
    m_table->selectionModel()->clearSelection();
    m_details->showNothing();
}

void SalesHistoryDialog::applyFilter(Follow follow)
{
    m_follow = follow;
    m_rowToOpen = -1;
    m_searchDelay->stop();
    const ReportPeriod& period = m_selector->period();
    // A period that ends "now" (Today, This Week...) ends at the moment it was chosen; the history
    // stays open while sales go on, so it runs to the end of its last day to keep showing them.
    const QDateTime end(period.end.date(), QTime(23, 59, 59));
    m_model->setFilter({period.start, std::max(period.end, end), m_search->text().trimmed()});
    m_pages->setCurrentWidget(m_loading);
    m_summary->clear();
}

void SalesHistoryDialog::showTotals()
{
    const SaleHistoryTotals& totals = m_model->totals();
    if (totals.count == 0) {
        m_empty->setText(
            m_model->filter().search.isEmpty()
                ? QStringLiteral("No sales in this period")
                : QStringLiteral("No sales match \"%1\" in this period").arg(m_model->filter().search));
        m_pages->setCurrentWidget(m_empty);
    } else {
        m_pages->setCurrentWidget(m_table);
    }
    QString text = QStringLiteral("%1 %2, %3")
                       .arg(totals.count)
                       .arg(totals.count == 1 ? QStringLiteral("sale") : QStringLiteral("sales"),
                            Fmt::money(totals.amount));
    if (totals.voidedCount > 0)
        text += QStringLiteral("  |  Voided: %1 sales, %2")
                    .arg(totals.voidedCount)
                    .arg(Fmt::money(totals.voidedAmount));
    m_summary->setText(text);
}

QString SalesHistoryDialog::state() const
{
    const QWidget* page = m_pages->currentWidget();
    if (page == m_loading)
        return QStringLiteral("loading");
    if (page == m_empty)
        return QStringLiteral("empty");
    if (page == m_table)
        return QStringLiteral("list");
    return QStringLiteral("error");
}

void SalesHistoryDialog::selectRow(int row)
{
    m_table->selectionModel()->setCurrentIndex(m_model->index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                           QItemSelectionModel::Rows);
}

void SalesHistoryDialog::openSale(qint64 saleId)
{
    if (m_selectedSaleId != saleId) {
        m_selectedSaleId = saleId;
        m_details->showLoading();
    }
    reloadSale();
}

void SalesHistoryDialog::reloadSale()
{
    if (!m_selectedSaleId)
        return;
    const quint64 request = ++m_detailsRequest;
    Futures::observe(
        SalesHistoryQueries(m_database).getDetails(*m_selectedSaleId), this,
        [this, request](const std::optional<SaleDetails>& details) {
            if (request != m_detailsRequest)
                return;
            if (details)
                m_details->showDetails(*details);
            else
                m_details->showNothing();
        },
        [this, request](const QString& error) {
            if (request == m_detailsRequest)
                m_details->showError(error);
        });
}

void SalesHistoryDialog::printCopy(const SaleDetails& details)
{
    auto failed = [this](const QString& error) {
        MessageBar::show(this, QStringLiteral("Error printing receipt: ") + error, MessageBar::Kind::Error);
        reloadSale();
    };
    // The copy shows the sale's VAT and its fiscal receipt as they stand now.
    Futures::observe(
        FiscalQueries(m_database).saleVat(details.sale.id), this,
        [this, details, failed](const SaleVat& vat) {
            Futures::observe(
                ReceiptPrinter::print(StoredReceipts::copyOf(details, Clock::now(), vat)).finished, this,
                [this] { reloadSale(); }, failed);
        },
        failed);
}

void SalesHistoryDialog::voidSale(const SaleDetails& details)
{
    auto* dialog = new VoidSaleDialog(details, this);
    connect(dialog, &VoidSaleDialog::voided, this, [this](const VoidOutcome& outcome) {
        MessageBar::show(this, QStringLiteral("Receipt #%1 voided").arg(outcome.sale.receiptNumber),
                         MessageBar::Kind::Success);
        reloadSale();
    });
    DialogOverlay::open(dialog, this);
}

void SalesHistoryDialog::returnItems(const SaleDetails& details)
{
    auto* dialog = new ReturnItemsDialog(details, this);
    connect(dialog, &ReturnItemsDialog::returned, this, [this](const ReturnOutcome& outcome) {
        MessageBar::show(this,
                         QStringLiteral("Items of Receipt #%1 returned: refund %2")
                             .arg(outcome.original.receiptNumber, Fmt::money2(outcome.plan.refund)),
                         MessageBar::Kind::Success);
        reloadSale();
        std::optional<QString> servedBy;
        if (const std::optional<User>& user = AppContext::instance().auth().currentUser())
            servedBy = user->fullName;
        Futures::observe(
            ReceiptPrinter::print(StoredReceipts::refundSlipOf(outcome, servedBy)).finished, this, [] {},
            [this](const QString& error) {
                MessageBar::show(this, QStringLiteral("Error printing the refund slip: ") + error,
                                 MessageBar::Kind::Error);
            });
    });
    DialogOverlay::open(dialog, this);
}

void SalesHistoryDialog::cashUp()
{
    DialogOverlay::open(new CashUpDialog(m_database, this), this);
}
