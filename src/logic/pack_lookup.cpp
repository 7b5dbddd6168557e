#include "logic/pack_lookup.h"

#include "services/gs1_code.h"

namespace PackLookup {

bool looksLikeCode(const QString& text)
{
    if (text.size() < 6 || text.size() > 64)
        return false;
    int digits = 0;
    for (const QChar c : text) {
        if (c.isSpace())
            return false;
        digits += c.isDigit() ? 1 : 0;
    }
    return digits >= 6;
}

QString notInCatalogue(const QString& barcode)
{
    return QStringLiteral("Barcode %1 is not in the catalogue").arg(barcode);
}

Found lookUp(const QString& text, const BatchesWhere& batchesWhere, const QDate& today)
{
    const QString code = text.trimmed();
    if (code.isEmpty())
        return {};
    if (!batchesWhere([&code](const Drug& drug) { return drug.barcode && *drug.barcode == code; }).isEmpty())
        return {Found::Kind::Batches, code, {}, {}};
    const Gs1Reading reading = Gs1Reading::read(code, today);
    if (reading.kind == Gs1Reading::Kind::NotGs1) {
        // As at the counter: the scanner's symbology identifier taken off, and a GTIN matched at
        // any length (an EAN-13 scanned, its UPC-A or GTIN-14 stored, or the other way round).
        const QString& scanned = reading.text;
        const std::optional<QString> gtin = Gs1::gtin14(scanned);
        const QList<Drug> batches = batchesWhere([&scanned, &gtin](const Drug& drug) {
            return drug.barcode &&
                   (*drug.barcode == scanned || (gtin && Gs1::gtin14(drug.barcode->trimmed()) == gtin));
        });
        if (!batches.isEmpty())
            return {Found::Kind::Batches, *batches.first().barcode, {}, {}};
        return {};
    }
    if (reading.kind == Gs1Reading::Kind::Unreadable)
        return {
            Found::Kind::Refused, {}, {}, QStringLiteral("Cannot read the scanned code: ") + reading.error};
    const Gs1Code& pack = reading.code;
    const QList<Drug> batches = batchesWhere(
        [&pack](const Drug& drug) { return drug.barcode && pack.matchesBarcode(*drug.barcode); });
    if (batches.isEmpty())
        return {Found::Kind::Refused, {}, {}, notInCatalogue(pack.ean13())};
    return {Found::Kind::Batches, *batches.first().barcode, pack.batch, {}};
}

} // namespace PackLookup
