#include "logic/counter_scan.h"

#include "logic/pack_lookup.h"
#include "services/gs1_code.h"
#include "util/formatting.h"

#include <algorithm>

namespace CounterScan {

namespace {

QString dateText(const QDateTime& moment)
{
    return moment.isValid() ? Fmt::shownDate(moment) : QStringLiteral("none");
}

QString dateText(const QDate& day)
{
    return Fmt::shownDate(day);
}

ScanOutcome refused(const QString& message)
{
    return {ScanOutcome::Kind::Refused, std::nullopt, message, std::nullopt};
}

ScanOutcome added(const Drug& batch, const QStringList& warnings)
{
    return {warnings.isEmpty() ? ScanOutcome::Kind::Added : ScanOutcome::Kind::AddedWithWarning, batch,
            warnings.join(QStringLiteral(". ")), std::nullopt};
}

// The batches of one drug under a scanned code, and which of their units the code is on (0: the
// base unit's barcode, 1 to 3: a pack's).
struct Scanned {
    QList<Drug> batches;
    int level = 0;
    bool isEmpty() const { return batches.isEmpty(); }
};

// One of the unit from the first-expiring batch, with the warnings; `replacing` names a scanned
// batch that had no stock, for a first warning that names both.
ScanOutcome firstExpiring(Cart& cart, const Scanned& scanned, const QDateTime& now, QStringList warnings = {},
                          const QString& replacing = {})
{
    const std::optional<Drug> batch = cart.addFirstExpiring(scanned.batches, now, scanned.level);
    if (!batch)
        return refused(Cart::notEnoughStockMessage);
    if (!replacing.isEmpty())
        warnings.prepend(QStringLiteral("Batch %1 is not in stock: added batch %2 (expires %3) instead")
                             .arg(replacing, batch->batchNumber, dateText(batch->expiryDate)));
    return added(*batch, warnings);
}

// The level of the batch's unit whose barcode passes the test, or -1. The stored barcodes are
// looked at first, so that a scan costs the catalogue no more than it did without packs.
int levelWithBarcode(const Drug& drug, const std::function<bool(const QString&)>& matches)
{
    if (!PackLevels::anyBarcodeOf(drug, matches))
        return -1;
    return PackLevels::of(drug).levelWhoseBarcode(matches);
}

// The batches under a barcode (a drug's own, or one of its packs'), as the catalogue has them.
Scanned byBarcode(const BatchLookup& batchesWhere, const std::function<bool(const QString&)>& matches)
{
    Scanned scanned;
    scanned.level = -1;
    scanned.batches = batchesWhere([&](const Drug& drug) {
        const int level = levelWithBarcode(drug, matches);
        if (level < 0 || (scanned.level >= 0 && level != scanned.level))
            return false;
        scanned.level = level;
        return true;
    });
    scanned.level = std::max(scanned.level, 0);
    return scanned;
}

// A code read without separators: the batch it names is the longest stored batch number that
// (10) starts with, the rest of (10) read as the fields after it. Gives the code resolved, or
// the refusal when the batch cannot be told.
std::optional<QString> resolveUnendedBatch(Gs1Code& pack, const QList<Drug>& batches, const QDate& today)
{
    QStringList stored;
    for (const Drug& batch : batches)
        stored << batch.batchNumber;
    if (stored.contains(pack.batch))
        return std::nullopt;
    std::sort(stored.begin(), stored.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& candidate : std::as_const(stored)) {
        if (const std::optional<Gs1Code> resolved = pack.withBatch(candidate, today)) {
            pack = *resolved;
            return std::nullopt;
        }
    }
    if (!pack.batchMayHoldMore())
        return std::nullopt; // the batch is what the code says; it is merely not in stock
    return QStringLiteral(
               "Cannot tell where the batch ends in \"%1\": the code has no group separators and no "
               "batch in stock matches. Set the scanner to send GS1 separators, or add the pack by name")
        .arg(pack.batch);
}

ScanOutcome addPack(Cart& cart, Gs1Code pack, const Scanned& scanned, const QDateTime& now)
{
    const QList<Drug>& batches = scanned.batches;
    const int level = scanned.level;
    const QDate today = now.date();
    if (pack.batchUnended)
        if (const std::optional<QString> refusal = resolveUnendedBatch(pack, batches, today))
            return refused(*refusal);

    QStringList warnings;
    if (!pack.expiryProblem.isEmpty())
        warnings << pack.expiryProblem;

    // The batch the unit comes from: the one the code names, else the one whose stored expiry is
    // the pack's, else the first to expire.
    std::optional<Drug> chosen;
    QString replacing;
    if (!pack.batch.isEmpty()) {
        for (const Drug& batch : batches)
            if (batch.batchNumber == pack.batch && cart.canAdd(batch, level)) {
                chosen = batch;
                break;
            }
        if (!chosen)
            replacing = pack.batch;
    } else if (pack.expiry) {
        for (const Drug& batch : batches)
            if (batch.expiryDate.isValid() && batch.expiryDate.date() == *pack.expiry &&
                cart.canAdd(batch, level)) {
                chosen = batch;
                break;
            }
        if (!chosen)
            return refused(QStringLiteral("No batch of %1 in stock expires on %2, as the pack says")
                               .arg(batches.first().name, dateText(*pack.expiry)));
    }

    if (pack.expiry && *pack.expiry < today) {
        const std::optional<Drug> batch = chosen ? chosen : cart.firstExpiringWithRoom(batches, now, level);
        if (!batch)
            return refused(Cart::notEnoughStockMessage);
        return {ScanOutcome::Kind::ExpiredPack, batch, expiredPackText(*pack.expiry), pack.expiry};
    }
    if (!chosen)
        return firstExpiring(cart, scanned, now, warnings, replacing);

    if (pack.expiry && chosen->expiryDate.isValid() && chosen->expiryDate.date() != *pack.expiry) {
        const QString stored = dateText(chosen->expiryDate);
        if (*pack.expiry < chosen->expiryDate.date()) {
            warnings.prepend(QStringLiteral("This pack expires on %1, before batch %2 in stock (%3). Add it?")
                                 .arg(dateText(*pack.expiry), chosen->batchNumber, stored));
            return {ScanOutcome::Kind::ExpiresSooner, chosen, warnings.join(QStringLiteral(". ")),
                    pack.expiry};
        }
        warnings << QStringLiteral("The pack says batch %1 expires on %2; the stock record says %3")
                        .arg(chosen->batchNumber, dateText(*pack.expiry), stored);
    }
    cart.addToCart(*chosen, level);
    ScanOutcome outcome = added(*chosen, warnings);
    outcome.packExpiry = pack.expiry;
    return outcome;
}

} // namespace

QString expiredPackText(const QDate& expiry)
{
    return QStringLiteral("This pack expired on %1").arg(dateText(expiry));
}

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
    // A barcode stored as the scanner sends it always names its drug.
    Scanned batches = byBarcode(batchesWhere, [&code](const QString& barcode) { return barcode == code; });
    if (!batches.isEmpty())
        return firstExpiring(cart, batches, now);

    const Gs1Reading reading = Gs1Reading::read(code, now.date());
    const QString& text = reading.text;
    if (reading.kind == Gs1Reading::Kind::Unreadable)
        return refused(QStringLiteral("Cannot read the scanned code: %1").arg(reading.error));
    if (reading.kind == Gs1Reading::Kind::NotGs1) {
        if (text != code) {
            batches = byBarcode(batchesWhere, [&text](const QString& barcode) { return barcode == text; });
            if (!batches.isEmpty())
                return firstExpiring(cart, batches, now);
        }
        if (Gs1::looksLikeGtin(text)) {
            // An EAN/UPC: its GTIN, whatever length the drug's barcode was stored in.
            const std::optional<QString> gtin = Gs1::gtin14(text);
            if (!gtin)
                return refused(QStringLiteral("The barcode %1 has a wrong check digit").arg(text));
            batches = byBarcode(batchesWhere, [&gtin](const QString& barcode) {
                return Gs1::gtin14(barcode.trimmed()) == gtin;
            });
            if (!batches.isEmpty())
                return firstExpiring(cart, batches, now);
        }
        return refused(PackLookup::notInCatalogue(text));
    }

    const Gs1Code& pack = reading.code;
    batches =
        byBarcode(batchesWhere, [&pack](const QString& barcode) { return pack.matchesBarcode(barcode); });
    if (batches.isEmpty())
        return refused(QStringLiteral("No drug has the barcode %1 (GTIN %2)").arg(pack.ean13(), pack.gtin));
    return addPack(cart, pack, batches, now);
}

} // namespace CounterScan
