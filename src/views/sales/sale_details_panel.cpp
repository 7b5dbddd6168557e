#include "views/sales/sale_details_panel.h"

#include "config/app_theme.h"
#include "database/pack_levels.h"
#include "database/sales_activity.h"
#include "platform/preference_store.h"
#include "services/app_context.h"
#include "services/unprinted_receipts.h"
#include "util/formatting.h"
#include "widgets/flow_layout.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QPushButton* actionButton(const QString& text, const QString& icon, const QString& kind, const QString& tip,
                          QWidget* parent)
{
    const QColor iconColor =
        kind == QLatin1String("outlined") ? QColor::fromRgb(AppTheme::primary) : Qt::white;
    auto* button = new QPushButton(AppTheme::icon(icon, iconColor, 18), text, parent);
    button->setProperty("kind", kind);
    button->setToolTip(tip);
    button->setAccessibleName(text);
    return button;
}

} // namespace

SaleDetailsPanel::SaleDetailsPanel(bool mayCorrect, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("saleDetailsPanel"));
    setMinimumWidth(300);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages);

    m_message = new QLabel(m_pages);
    m_message->setObjectName(QStringLiteral("saleDetailsMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textHint).name()));
    m_pages->addWidget(m_message);

    auto* page = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // The heading and the status wrap onto two lines in a narrow panel.
    auto* headingBox = new QWidget(page);
    auto* headingRow = new FlowLayout(headingBox, 10, 4);
    m_heading = new QLabel(page);
    m_heading->setObjectName(QStringLiteral("saleDetailsHeading"));
    m_heading->setFont(AppTheme::font(15, 600));
    m_heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status = new QLabel(page);
    m_status->setObjectName(QStringLiteral("saleStatus"));
    m_status->setFont(AppTheme::font(12, 600));
    headingRow->addWidget(m_heading);
    headingRow->addWidget(m_status);
    layout->addWidget(headingBox);

    m_info = new QLabel(page);
    m_info->setObjectName(QStringLiteral("saleDetailsInfo"));
    m_info->setWordWrap(true);
    m_info->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textSecondary).name()));
    layout->addWidget(m_info);

    m_voidNote = new QLabel(page);
    m_voidNote->setObjectName(QStringLiteral("saleVoidNote"));
    m_voidNote->setWordWrap(true);
    m_voidNote->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 8px;")
                                  .arg(QColor::fromRgb(AppTheme::error).name(),
                                       AppTheme::css(AppTheme::tint(AppTheme::error, 0.08))));
    layout->addWidget(m_voidNote);

    m_printNote = new QLabel(page);
    m_printNote->setObjectName(QStringLiteral("saleUnprintedNote"));
    m_printNote->setWordWrap(true);
    m_printNote->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 8px;")
                                   .arg(QColor::fromRgb(AppTheme::warning).name(),
                                        AppTheme::css(AppTheme::tint(AppTheme::warning, 0.10))));
    layout->addWidget(m_printNote);

    m_lines = new QTableWidget(0, 4, page);
    m_lines->setObjectName(QStringLiteral("saleLinesTable"));
    m_lines->setAccessibleName(QStringLiteral("Items"));
    m_lines->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("Qty"),
                                        QStringLiteral("Unit Price"), QStringLiteral("Total")});
    m_lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lines->setTabKeyNavigation(false); // Tab goes on to the actions
    AppTheme::setupTable(m_lines);
    m_lines->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 4; ++c)
        m_lines->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    layout->addWidget(m_lines, 1);

    m_totals = new QLabel(page);
    m_totals->setObjectName(QStringLiteral("saleDetailsTotals"));
    m_totals->setAlignment(Qt::AlignRight);
    layout->addWidget(m_totals);

    // The actions wrap onto a second line in a narrow panel rather than being cut.
    auto* actionsBox = new QWidget(page);
    auto* actions = new FlowLayout(actionsBox, 8, 8);
    m_printCopy =
        actionButton(QStringLiteral("Print Copy"), QStringLiteral("print"), QStringLiteral("outlined"),
                     QStringLiteral("Print this receipt again, marked as a copy"), page);
    m_printCopy->setObjectName(QStringLiteral("printCopyButton"));
    actions->addWidget(m_printCopy);
    m_return =
        actionButton(QStringLiteral("Return Items"), QStringLiteral("remove_shopping_cart"),
                     QStringLiteral("warning"), QStringLiteral("Take some items of this sale back"), page);
    m_return->setObjectName(QStringLiteral("returnItemsButton"));
    m_void = actionButton(QStringLiteral("Void Sale"), QStringLiteral("block"), QStringLiteral("danger"),
                          QStringLiteral("Cancel the whole sale and put its items back into stock"), page);
    m_void->setObjectName(QStringLiteral("voidSaleButton"));
    actions->addWidget(m_return);
    actions->addWidget(m_void);
    m_return->setVisible(mayCorrect);
    m_void->setVisible(mayCorrect);
    layout->addWidget(actionsBox);
    m_pages->addWidget(page);

    connect(m_printCopy, &QPushButton::clicked, this, [this] {
        if (m_details)
            Q_EMIT printCopyRequested(*m_details);
    });
    connect(m_return, &QPushButton::clicked, this, [this] {
        if (m_details)
            Q_EMIT returnRequested(*m_details);
    });
    connect(m_void, &QPushButton::clicked, this, [this] {
        if (m_details)
            Q_EMIT voidRequested(*m_details);
    });
    showNothing();
}

void SaleDetailsPanel::showNothing()
{
    m_details.reset();
    m_message->setText(QStringLiteral("Choose a sale to see its items"));
    m_pages->setCurrentWidget(m_message);
}

void SaleDetailsPanel::showLoading()
{
    m_message->setText(QStringLiteral("Loading…"));
    m_pages->setCurrentWidget(m_message);
}

void SaleDetailsPanel::showError(const QString& error)
{
    m_details.reset();
    m_message->setText(QStringLiteral("Error loading the sale: ") + error);
    m_pages->setCurrentIndex(0);
}

QString SaleDetailsPanel::voidNoteText() const
{
    return m_voidNote->isHidden() ? QString() : m_voidNote->text();
}

QStringList SaleDetailsPanel::infoLines() const
{
    return m_info->text().split(QLatin1Char('\n'));
}

void SaleDetailsPanel::showDetails(const SaleDetails& details)
{
    m_details = details;
    const Sale& sale = details.sale;
    m_heading->setText(QStringLiteral("Receipt #") + sale.receiptNumber);
    m_status->setText(sale.isCancelled ? QStringLiteral("VOIDED") : QStringLiteral("Completed"));
    const QRgb statusColor = sale.isCancelled ? AppTheme::error : AppTheme::primary;
    m_status->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 2px 10px;")
            .arg(QColor::fromRgb(statusColor).name(), AppTheme::css(AppTheme::tint(statusColor, 0.12))));
    m_status->setAccessibleName(QStringLiteral("Status: ") + m_status->text());

    QStringList info{QStringLiteral("Date: ") + Fmt::shownDateTime(sale.saleDate),
                     QStringLiteral("Cashier: ") +
                         (details.cashierName.isEmpty() ? QStringLiteral("Unknown") : details.cashierName),
                     QStringLiteral("Payment: ") + sale.paymentMethod,
                     QStringLiteral("Customer: ") +
                         sale.customerName.value_or(QStringLiteral("Walk-in Customer"))};
    if (sale.customerPhone)
        info << QStringLiteral("Phone: ") + *sale.customerPhone;
    if (details.replacesSaleId)
        info << QStringLiteral("Kept items of Receipt #%1 after a return").arg(details.replacesReceiptNumber);
    m_info->setText(info.join(QLatin1Char('\n')));

    if (sale.isCancelled) {
        QString note = QStringLiteral("Voided");
        if (details.voided) {
            const SaleVoidNote& v = *details.voided;
            const bool returned = v.action == SalesActivity::returnSale;
            note = returned ? (v.reason.isEmpty() ? QStringLiteral("Voided by a return")
                                                  : QStringLiteral("Returned: ") + v.reason)
                            : QStringLiteral("Voided: ") + v.reason;
            note += QStringLiteral("\n%1 by %2")
                        .arg(Fmt::shownDateTime(v.at),
                             v.approverName.isEmpty() ? QStringLiteral("Unknown") : v.approverName);
            if (v.keptSaleId)
                note += QStringLiteral("\nKept items: Receipt #") + v.keptReceiptNumber;
        }
        m_voidNote->setText(note);
    }
    m_voidNote->setVisible(sale.isCancelled);

    std::optional<UnprintedReceipts::Note> unprinted;
    try {
        unprinted = UnprintedReceipts(AppContext::instance().preferences()).noteFor(sale.receiptNumber);
    } catch (const PreferenceError&) {
    }
    if (unprinted)
        m_printNote->setText(QStringLiteral("The receipt did not print (%1): %2. Print Copy prints it.")
                                 .arg(Fmt::shownDateTime(unprinted->at), unprinted->reason));
    m_printNote->setVisible(unprinted.has_value());

    m_lines->setRowCount(int(details.items.size()));
    for (int r = 0; r < details.items.size(); ++r) {
        const SaleItem& item = details.items[r];
        // As it was sold: "2 strips (20 tab)" at the price of a strip.
        const QStringList cells{
            item.drugName, Units::lineQuantity(item.quantity, item.unit, item.packName, item.packSize),
            Fmt::money(item.unitPrice * double(Units::soldUnitSize(item))), Fmt::money(item.totalPrice)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* cell = new QTableWidgetItem(cells[c]);
            if (c == 0)
                cell->setToolTip(cells[c]); // a long name cut in a narrow panel reads whole
            if (c > 0)
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_lines->setItem(r, c, cell);
        }
    }
    m_totals->setText(
        QStringLiteral("Subtotal: %1\nDiscount: %2\nTotal: %3")
            .arg(Fmt::money2(sale.totalAmount), Fmt::money2(sale.discount), Fmt::money2(sale.finalAmount)));
    m_return->setEnabled(!sale.isCancelled);
    m_void->setEnabled(!sale.isCancelled);
    m_pages->setCurrentIndex(1);
}
