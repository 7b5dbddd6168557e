#include "logic/counter_scan.h"

#include "logic/pack_lookup.h"
#include "services/gs1_code.h"
#include "util/formatting.h"

namespace CounterScan {

namespace {

QString dateText(const QDateTime& moment)
{
    return moment.isValid() ? Fmt::date(moment, Fmt::Pattern::Date) : QStringLiteral("none");
}

ScanOutcome refused(const QString& message)
{
    return {ScanOutcome::Kind::Refused, std::nullopt, message};
}

// One unit from the first-expiring batch, with the warnings; `replacing` names a scanned batch that
// had no stock, for a first warning that names both.
ScanOutcome firstExpiring(Cart& cart, const QList<Drug>& batches, const QDateTime& now,
                          QStringList warnings = {}, const QString& replacing = {})
{
    const std::optional<Drug> batch = cart.addFirstExpiring(batches, now);
    if (!batch)
        return refused(Cart::notEnoughStockMessage);
    if (!replacing.isEmpty())
        warnings.prepend(QStringLiteral("Batch %1 is not in stock: added batch %2 (expires %3) instead")
                             .arg(replacing, batch->batchNumber, dateText(batch->expiryDate)));
    return {warnings.isEmpty() ? ScanOutcome::Kind::Added : ScanOutcome::Kind::AddedWithWarning, batch,
            warnings.join(QStringLiteral(". "))};
}

} // namespace

ScanOutcome add(Cart& cart, const QString& code, const QList<Drug>& catalogue, const QDateTime& now)
{
    const BatchLookup lookup = [&catalogue](const std::function<bool(const Drug&)>& test) {
        QList<Drug> batches;
        for (const Drug& drug : catalogue)
            if (test(drug))
                batches.append(drug);
        return batches;
    };
    return add(cart, code, lookup, now);
}

ScanOutcome add(Cart& cart, const QString& code, const BatchLookup& batchesWhere, const QDateTime& now)
{
    QList<Drug> batches =
        batchesWhere([&code](const Drug& drug) { return drug.barcode && *drug.barcode == code; });
    if (!batches.isEmpty())
        return firstExpiring(cart, batches, now);

    const Gs1Reading reading = Gs1Reading::read(code, now.date());
    if (reading.kind == Gs1Reading::Kind::NotGs1)
        return refused(PackLookup::notInCatalogue(code));
    if (reading.kind == Gs1Reading::Kind::Unreadable)
        return refused(QStringLiteral("Cannot read the scanned code: %1").arg(reading.error));

    const Gs1Code& pack = reading.code;
    batches = batchesWhere(
        [&pack](const Drug& drug) { return drug.barcode && pack.matchesBarcode(*drug.barcode); });
    if (batches.isEmpty())
        return refused(QStringLiteral("No drug has the barcode %1 (GTIN %2)").arg(pack.ean13(), pack.gtin));

    QStringList warnings;
    if (!pack.expiryProblem.isEmpty())
        warnings << pack.expiryProblem;
    if (pack.batch.isEmpty())
        return firstExpiring(cart, batches, now, warnings);

    for (const Drug& batch : std::as_const(batches)) {
        if (batch.batchNumber != pack.batch || batch.quantity < 1)
            continue;
        if (cart.addToCart(batch) != Cart::AddOutcome::Added)
            break;
        if (pack.expiry && batch.expiryDate.isValid() && batch.expiryDate.date() != *pack.expiry)
            warnings << QStringLiteral("The pack says batch %1 expires on %2; the stock record says %3")
                            .arg(batch.batchNumber, pack.expiry->toString(Fmt::Pattern::Date),
                                 dateText(batch.expiryDate));
        return {warnings.isEmpty() ? ScanOutcome::Kind::Added : ScanOutcome::Kind::AddedWithWarning, batch,
                warnings.join(QStringLiteral(". "))};
    }
    // The scanned batch has nothing (more) on hand: the first-expiring batch goes instead.
    return firstExpiring(cart, batches, now, warnings, pack.batch);
}

} // namespace CounterScan
