#include "views/sales/sales_history_dialog.h"

#include "config/app_theme.h"
#include "database/app_database.h"
#include "util/formatting.h"
#include "views/sales/tile_delegate.h"
#include "widgets/progress_ring.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

TodaySalesModel::TodaySalesModel(QObject* parent) : QAbstractListModel(parent) {}

void TodaySalesModel::setSales(const QList<Sale>& sales)
{
    beginResetModel();
    m_sales = sales;
    endResetModel();
}

int TodaySalesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_sales.size()); }

QVariant TodaySalesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() >= rowCount())
        return {};
    const Sale& sale = m_sales.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return QString(QStringLiteral("Receipt #") + sale.receiptNumber);
    case SubtitleRole:
        return QStringLiteral("%1 | %2 | %3")
            .arg(fmt::date(sale.saleDate, fmt::pattern::Time), sale.paymentMethod,
                 sale.customerName.value_or(QStringLiteral("Walk-in Customer")));
    case AmountRole:
        return fmt::money(sale.finalAmount);
    case Qt::AccessibleTextRole:
        return QStringLiteral("%1, %2, %3").arg(data(index).toString(), data(index, SubtitleRole).toString(),
                                                data(index, AmountRole).toString());
    default:
        return {};
    }
}

SalesHistoryDialog::SalesHistoryDialog(AppDatabase& database, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("salesHistoryDialog"));
    setWindowTitle(QStringLiteral("Today's Sales"));
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(QStringLiteral("#salesHistoryDialog { background: white; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);
    auto* title = new QLabel(QStringLiteral("Today's Sales"), this);
    title->setObjectName(QStringLiteral("salesHistoryTitle"));
    title->setFont(AppTheme::font(20, 600));
    layout->addWidget(title);

    m_pages = new QStackedWidget(this);
    m_pages->setFixedSize(600, 400);
    auto* loading = new QWidget(m_pages);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ProgressRing(QColor::fromRgb(AppTheme::primary), 36, loading), 0, Qt::AlignCenter);
    auto* empty = new QLabel(QStringLiteral("No sales today"), m_pages);
    empty->setObjectName(QStringLiteral("salesHistoryEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setStyleSheet(QStringLiteral("color: %1; font-size: 16px;").arg(QColor::fromRgb(AppTheme::textHint).name()));
    m_errorLabel = new QLabel(m_pages);
    m_errorLabel->setObjectName(QStringLiteral("salesHistoryError"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::error).name()));

    m_model = new TodaySalesModel(this);
    m_list = new QListView(m_pages);
    m_list->setObjectName(QStringLiteral("salesHistoryList"));
    m_list->setAccessibleName(QStringLiteral("Today's Sales"));
    m_list->setModel(m_model);
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TileDelegate::Look look;
    look.iconName = QStringLiteral("receipt");
    look.iconColor = QColor::fromRgb(AppTheme::primary);
    look.subtitleRole = TodaySalesModel::SubtitleRole;
    look.trailingRole = TodaySalesModel::AmountRole;
    look.rowHeight = 64;
    m_list->setItemDelegate(new TileDelegate(look, m_list));

    m_pages->addWidget(loading);
    m_pages->addWidget(empty);
    m_pages->addWidget(m_list);
    m_pages->addWidget(m_errorLabel);
    layout->addWidget(m_pages);

    auto* buttons = new QDialogButtonBox(this);
    auto* close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("salesHistoryClose"));
    close->setProperty("kind", QStringLiteral("text"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The subscription is a child of the dialog: closing the dialog ends it.
    database.watchTodaySales().listen(
        this,
        [this, empty](const QList<Sale>& sales) {
            m_model->setSales(sales);
            m_pages->setCurrentWidget(sales.isEmpty() ? static_cast<QWidget*>(empty) : m_list);
        },
        [this](const QString& error) {
            m_errorLabel->setText(QStringLiteral("Error loading sales: ") + error);
            m_pages->setCurrentWidget(m_errorLabel);
        });
}

QString SalesHistoryDialog::state() const
{
    switch (m_pages->currentIndex()) {
    case 0:
        return QStringLiteral("loading");
    case 1:
        return QStringLiteral("empty");
    case 2:
        return QStringLiteral("list");
    default:
        return QStringLiteral("error");
    }
}
