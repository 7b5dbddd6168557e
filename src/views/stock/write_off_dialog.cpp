#include "views/stock/write_off_dialog.h"

#include "config/app_theme.h"
#include "database/operations_stock.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "util/formatting.h"
#include "util/futures.h"
#include "widgets/message_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// More batches than this are summed up in one line instead of listed.
constexpr int listedBatches = 8;
} // namespace

// Keeps the order of the selection. A batch whose expiry equals `now` already counts as expired,
// and one with a quantity of 0 or less is left out because there is nothing to take away.
QList<Drug> WriteOffDialog::writableOff(const QList<Drug>& selected, const QDateTime& now)
{
    QList<Drug> batches;
    for (const Drug& drug : selected) {
        if (drug.expiryDate <= now && drug.quantity > 0)
            batches.append(drug);
    }
    return batches;
}

WriteOffDialog::WriteOffDialog(QList<Drug> batches, QWidget* parent)
    : QDialog(parent), m_batches(std::move(batches))
{
    setObjectName(QStringLiteral("writeOffDialog"));
    setWindowTitle(QStringLiteral("Write Off Expired Stock"));
    setAccessibleName(QStringLiteral("Write Off Expired Stock"));
    setModal(true);
    setMinimumWidth(460);
    for (const Drug& drug : std::as_const(m_batches)) {
        m_units += drug.quantity;
        m_value += double(drug.quantity) * drug.buyingPrice;
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(14);
    auto* title = new QLabel(QStringLiteral("Write Off Expired Stock"), this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    AppTheme::setStyleProperty(title, "textStyle", QStringLiteral("title"));
    layout->addWidget(title);

    auto* question = new QLabel(
        QStringLiteral(
            "Take these expired batches off the shelf? Each goes to 0 units with an \"Expired\" adjustment."),
        this);
    question->setWordWrap(true);
    layout->addWidget(question);

    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("writeOffDetails"));
    box->setStyleSheet(
        QStringLiteral("#writeOffDetails { background: %1; border: 1px solid %2; border-radius: 10px; }")
            .arg(AppTheme::css(AppTheme::tint(AppTheme::error, 0.06)),
                 AppTheme::css(AppTheme::tint(AppTheme::error, 0.25))));
    auto* details = new QVBoxLayout(box);
    details->setContentsMargins(14, 12, 14, 12);
    details->setSpacing(4);
    for (int i = 0; i < m_batches.size() && i < listedBatches; ++i) {
        const Drug& drug = m_batches[i];
        auto* line = new QLabel(QStringLiteral("%1 · Batch %2 · %3 units · expired %4")
                                    .arg(drug.name, drug.batchNumber)
                                    .arg(drug.quantity)
                                    .arg(Fmt::shownDate(drug.expiryDate)),
                                box);
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        details->addWidget(line);
    }
    if (m_batches.size() > listedBatches)
        details->addWidget(
            new QLabel(QStringLiteral("and %1 more").arg(m_batches.size() - listedBatches), box));
    layout->addWidget(box);

    m_summary = QStringLiteral("%1 batches, %2 units, buying value %3")
                    .arg(m_batches.size())
                    .arg(Fmt::grouped(double(m_units)), Fmt::money(m_value));
    auto* summary = new QLabel(m_summary, this);
    summary->setObjectName(QStringLiteral("writeOffSummary"));
    summary->setFont(AppTheme::font(14, 700));
    layout->addWidget(summary);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    cancel->setProperty("kind", QStringLiteral("text"));
    m_confirm = new QPushButton(QStringLiteral("Write Off"), this);
    m_confirm->setObjectName(QStringLiteral("writeOffButton"));
    m_confirm->setAccessibleName(QStringLiteral("Write Off"));
    m_confirm->setProperty("kind", QStringLiteral("danger"));
    buttons->addWidget(cancel);
    buttons->addWidget(m_confirm);
    layout->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &WriteOffDialog::writeOff);
}

QString WriteOffDialog::summaryText() const
{
    return m_summary;
}

void WriteOffDialog::writeOff()
{
    const std::optional<User>& user = AppContext::instance().auth().currentUser();
    if (!user)
        return;
    QList<qint64> ids;
    for (const Drug& drug : std::as_const(m_batches))
        ids.append(drug.id);
    m_confirm->setEnabled(false);
    Futures::observe(
        writeOffExpired(AppContext::instance().database(), ids, user->id), this,
        [this](const WriteOffSummary& done) {
            MessageBar::show(this,
                             QStringLiteral("Written off %1 batches: %2 units, %3")
                                 .arg(done.batches)
                                 .arg(Fmt::grouped(double(done.units)), Fmt::money(done.buyingValue)),
                             MessageBar::Kind::Success);
            accept();
        },
        [this](const QString& error) {
            m_confirm->setEnabled(true);
            MessageBar::show(this, QStringLiteral("Error writing off stock: ") + error,
                             MessageBar::Kind::Error);
        });
}
