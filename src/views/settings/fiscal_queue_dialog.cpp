#include "views/settings/fiscal_queue_dialog.h"

#include "database/tax_schema.h"
#include "services/app_context.h"
#include "services/fiscal_service.h"
#include "util/clock.h"
#include "util/formatting.h"
#include "util/futures.h"
#include "widgets/message_bar.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace Status = TaxSchema::Status;

FiscalQueueDialog::FiscalQueueDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fiscalQueueDialog"));
    setWindowTitle(QStringLiteral("Fiscal Queue"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 520);
    auto* layout = new QVBoxLayout(this);

    m_status = new QComboBox;
    m_status->setObjectName(QStringLiteral("fiscalStatusFilter"));
    m_status->setAccessibleName(QStringLiteral("Show"));
    m_status->addItem(QStringLiteral("All documents"), QString());
    m_status->addItem(QStringLiteral("Pending"), Status::pending);
    m_status->addItem(QStringLiteral("Sent"), Status::sent);
    m_status->addItem(QStringLiteral("Failed"), Status::failed);
    auto* top = new QHBoxLayout;
    auto* showLabel = new QLabel(QStringLiteral("&Show"));
    showLabel->setBuddy(m_status);
    top->addWidget(showLabel);
    top->addWidget(m_status);
    top->addStretch(1);
    layout->addLayout(top);

    m_table = new QTableWidget(0, 7);
    m_table->setObjectName(QStringLiteral("fiscalQueueTable"));
    m_table->setAccessibleName(QStringLiteral("Fiscal documents"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Receipt"), QStringLiteral("Document"),
                                        QStringLiteral("Status"), QStringLiteral("Attempts"),
                                        QStringLiteral("Fiscal Number"), QStringLiteral("Created"),
                                        QStringLiteral("Service's Message")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_table, 1);

    m_reconciliation = new QLabel;
    m_reconciliation->setObjectName(QStringLiteral("reconciliationResult"));
    m_reconciliation->setWordWrap(true);
    m_reconciliation->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const QPair<QDate, QStringList> last = AppContext::instance().fiscal().queue().lastReconciliation();
    if (last.first.isValid())
        m_reconciliation->setText(QStringLiteral("Reconciliation of %1: %2")
                                      .arg(Fmt::shownDate(last.first),
                                           last.second.isEmpty() ? QStringLiteral("no difference")
                                                                 : last.second.join(QStringLiteral("; "))));
    layout->addWidget(m_reconciliation);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    m_sendAgain = buttons->addButton(QStringLiteral("Send Again"), QDialogButtonBox::ActionRole);
    m_sendAgain->setObjectName(QStringLiteral("sendAgainButton"));
    m_sendAgain->setAccessibleName(QStringLiteral("Send Again"));
    m_sendAgain->setEnabled(false);
    m_reconcile = buttons->addButton(QStringLiteral("Reconcile Today"), QDialogButtonBox::ActionRole);
    m_reconcile->setObjectName(QStringLiteral("reconcileButton"));
    m_reconcile->setAccessibleName(QStringLiteral("Reconcile Today"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_sendAgain, &QPushButton::clicked, this, &FiscalQueueDialog::sendAgain);
    connect(m_reconcile, &QPushButton::clicked, this, &FiscalQueueDialog::reconcile);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] {
        const int r = m_table->currentRow();
        m_sendAgain->setEnabled(r >= 0 && r < m_entries.size() && m_entries[r].status == Status::failed);
    });
    connect(m_status, &QComboBox::currentIndexChanged, this, &FiscalQueueDialog::watch);
    watch();
}

void FiscalQueueDialog::watch()
{
    delete m_listener;
    m_listener = new QObject(this);
    FiscalQueries(AppContext::instance().database())
        .watchQueue(m_status->currentData().toString())
        .listen(m_listener, [this](const QList<FiscalEntry>& entries) { showEntries(entries); });
}

void FiscalQueueDialog::showEntries(const QList<FiscalEntry>& entries)
{
    m_entries = entries;
    m_table->setRowCount(int(entries.size()));
    for (int r = 0; r < entries.size(); ++r) {
        const FiscalEntry& e = entries[r];
        const QStringList cells{e.receiptNumber,
                                e.isCreditNote() ? QStringLiteral("Credit note") : QStringLiteral("Receipt"),
                                e.status == Status::sent     ? QStringLiteral("Sent")
                                : e.status == Status::failed ? QStringLiteral("Failed")
                                                             : QStringLiteral("Pending"),
                                QString::number(e.attempts),
                                e.fiscalNumber,
                                Fmt::shownDateTime(e.createdAt),
                                e.lastError};
        for (int c = 0; c < cells.size(); ++c)
            m_table->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    m_table->resizeColumnsToContents();
    m_sendAgain->setEnabled(false);
}

void FiscalQueueDialog::sendAgain()
{
    const int r = m_table->currentRow();
    if (r < 0 || r >= m_entries.size())
        return;
    Futures::observe(
        FiscalQueries(AppContext::instance().database()).resend(m_entries[r].id), this,
        [](bool) { AppContext::instance().fiscal().queue().wake(); },
        [this](const QString& error) { MessageBar::show(this, error, MessageBar::Kind::Error); });
}

void FiscalQueueDialog::reconcile()
{
    const QDate today = Clock::now().date();
    m_reconcile->setEnabled(false);
    m_reconciliation->setText(QStringLiteral("Comparing today's receipts with the service's…"));
    Futures::observe(
        AppContext::instance().fiscal().queue().reconcile(today), this,
        [this, today](const QStringList& differences) {
            m_reconcile->setEnabled(true);
            m_reconciliation->setText(
                QStringLiteral("Reconciliation of %1: %2")
                    .arg(Fmt::shownDate(today), differences.isEmpty()
                                                    ? QStringLiteral("no difference")
                                                    : differences.join(QStringLiteral("; "))));
        },
        [this](const QString& error) {
            m_reconcile->setEnabled(true);
            m_reconciliation->setText(QStringLiteral("The reconciliation failed: ") + error);
        });
}
