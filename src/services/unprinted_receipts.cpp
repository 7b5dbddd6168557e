#include "services/unprinted_receipts.h"

#include "platform/preference_store.h"

namespace {

QString keyOf(const QString& receiptNumber)
{
    return QStringLiteral("unprinted_receipts/") + receiptNumber;
}

} // namespace

void UnprintedReceipts::note(const QString& receiptNumber, const QString& reason, const QDateTime& at)
{
    m_store.writeString(keyOf(receiptNumber), at.toString(Qt::ISODate) + QLatin1Char('\n') + reason);
}

void UnprintedReceipts::clear(const QString& receiptNumber)
{
    if (m_store.contains(keyOf(receiptNumber)))
        m_store.remove(keyOf(receiptNumber));
}

std::optional<UnprintedReceipts::Note> UnprintedReceipts::noteFor(const QString& receiptNumber) const
{
    const std::optional<QString> stored = m_store.readString(keyOf(receiptNumber));
    if (!stored)
        return std::nullopt;
    const qsizetype split = stored->indexOf(QLatin1Char('\n'));
    return Note{QDateTime::fromString(stored->left(split), Qt::ISODate),
                split < 0 ? QString() : stored->mid(split + 1)};
}
