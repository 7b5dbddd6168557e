#include "logic/stock_figures.h"

#include "database/stock_rules.h"
#include "util/formatting.h"

#include <QRegularExpression>

namespace StockFigures {
namespace {

QString dateTime(const QDateTime& moment)
{
    return Fmt::date(moment, Fmt::Pattern::DateTime);
}

QString units(qint64 count)
{
    return Fmt::grouped(double(count));
}

// A piece of user text made safe for a file or job name: letters, digits, "-" and "_" only.
QString fileSafe(const QString& text)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]+"));
    QString safe = text;
    safe.replace(unsafe, QStringLiteral("_"));
    safe = safe.left(40);
    return safe.isEmpty() ? QStringLiteral("batch") : safe;
}

} // namespace

qint64 signedChange(const StockMovement& movement)
{
    if (movement.movementType == StockRules::MovementType::in)
        return movement.quantity;
    if (movement.movementType == StockRules::MovementType::out)
        return -movement.quantity;
    return movement.quantity;
}

QString signedUnits(qint64 units)
{
    return units > 0 ? QStringLiteral("+") + QString::number(units) : QString::number(units);
}

// ---- stock card ----

QString agreementText(const StockAgreement& agreement)
{
    switch (agreement.kind) {
    case StockAgreement::Kind::Agrees:
        return QStringLiteral("Stock %1 agrees with the last movement").arg(agreement.quantity);
    case StockAgreement::Kind::NoMovements:
        return QStringLiteral("No movements recorded: stock %1 differs by %2")
            .arg(agreement.quantity)
            .arg(signedUnits(agreement.difference));
    case StockAgreement::Kind::Differs:
        return QStringLiteral("Stock %1 differs by %2 since %3")
            .arg(agreement.quantity)
            .arg(signedUnits(agreement.difference), dateTime(agreement.since));
    }
    return {};
}

QString batchLine(const StockCard& card)
{
    if (!card.drug)
        return QStringLiteral("This batch has been deleted");
    QStringList parts{card.drug->name, QStringLiteral("Batch ") + card.drug->batchNumber};
    if (card.category)
        parts << *card.category;
    parts << QStringLiteral("Expires ") + Fmt::date(card.drug->expiryDate, Fmt::Pattern::Date);
    return parts.join(QStringLiteral(" · "));
}

QStringList stockCardHeader()
{
    return {QStringLiteral("Date"),         QStringLiteral("Type"),        QStringLiteral("Quantity"),
            QStringLiteral("Stock Before"), QStringLiteral("Stock After"), QStringLiteral("Reason"),
            QStringLiteral("User")};
}

QStringList stockCardCells(const MovementLine& line, const PackLevels& units)
{
    const StockMovement& m = line.movement;
    return {Fmt::shownDateTime(m.movementDate),
            m.movementType,
            units.withEquivalent(signedChange(m), true),
            units.baseUnits(m.previousStock),
            units.withEquivalent(m.newStock),
            m.reason.value_or(QString()),
            line.userName};
}

QString gapText(const MovementLine& previous, const MovementLine& line)
{
    return QStringLiteral("Stock changed by %1 without a movement")
        .arg(signedUnits(line.movement.previousStock - previous.movement.newStock));
}

ReportTable stockCardWorkbook(const StockCard& card)
{
    ReportTable table{stockCardHeader(), {}};
    table.rows.reserve(card.lines.size());
    for (const MovementLine& line : card.lines) {
        const StockMovement& m = line.movement;
        table.rows.append({dateTime(m.movementDate), m.movementType, signedChange(m), m.previousStock,
                           m.newStock, m.reason.value_or(QString()), line.userName});
    }
    return table;
}

ReportTable stockCardPdf(const StockCard& card)
{
    ReportTable table{stockCardHeader(), {}};
    table.rows.reserve(card.lines.size());
    const PackLevels units = card.drug ? PackLevels::of(*card.drug) : PackLevels();
    for (const MovementLine& line : card.lines) {
        ReportRow row;
        for (const QString& cell : stockCardCells(line, units))
            row.append(cell);
        table.rows.append(std::move(row));
    }
    return table;
}

ExportNames stockCardNames(const Drug& drug, const QDate& day)
{
    return ExportNames::named(QStringLiteral("Stock Card"), QStringLiteral("Save Stock Card"),
                              QStringLiteral("StockCard_") + fileSafe(drug.batchNumber) + QLatin1Char('_'),
                              QStringLiteral("Stock Card"), day);
}

// ---- stock take ----

QStringList varianceHeader()
{
    return {QStringLiteral("Drug Name"),
            QStringLiteral("Batch"),
            QStringLiteral("Expected"),
            QStringLiteral("Counted"),
            QStringLiteral("Variance"),
            QStringLiteral("Buying Price"),
            QStringLiteral("Variance Value (UGX)")};
}

ReportTable varianceWorkbook(const QList<VarianceLine>& lines)
{
    ReportTable table{varianceHeader(), {}};
    qint64 expected = 0, counted = 0;
    double value = 0;
    for (const VarianceLine& line : lines) {
        table.rows.append({line.drugName, line.batchNumber, line.expected, line.counted, line.variance(),
                           line.buyingPrice, line.varianceValue()});
        expected += line.expected;
        counted += line.counted;
        value += line.varianceValue();
    }
    table.rows.append(
        {QStringLiteral("Total"), QString(), expected, counted, counted - expected, QString(), value});
    return table;
}

ReportTable variancePdf(const QList<VarianceLine>& lines)
{
    ReportTable table{varianceHeader(), {}};
    qint64 expected = 0, counted = 0;
    double value = 0;
    for (const VarianceLine& line : lines) {
        table.rows.append({line.drugName, line.batchNumber, units(line.expected), units(line.counted),
                           signedUnits(line.variance()), Fmt::money(line.buyingPrice),
                           Fmt::money(line.varianceValue())});
        expected += line.expected;
        counted += line.counted;
        value += line.varianceValue();
    }
    table.rows.append({QStringLiteral("Total"), QString(), units(expected), units(counted),
                       signedUnits(counted - expected), QString(), Fmt::money(value)});
    return table;
}

ExportNames stockTakeNames(const QDate& day)
{
    return ExportNames::named(QStringLiteral("Stock Take"), QStringLiteral("Save Stock Take Variance"),
                              QStringLiteral("StockTake_"), QStringLiteral("Stock Take Variance"), day);
}

QString varianceLine(const QDateTime& moment, bool posted)
{
    return (posted ? QStringLiteral("Posted: ") : QStringLiteral("Counts not yet posted: ")) +
           dateTime(moment);
}

ReportTable countSheet(const QList<Drug>& batches, bool blind)
{
    ReportTable table{{QStringLiteral("Drug Name"), QStringLiteral("Batch"), QStringLiteral("Expiry")}, {}};
    if (!blind)
        table.header << QStringLiteral("Expected");
    table.header << QStringLiteral("Counted");
    for (const Drug& batch : batches) {
        ReportRow row{batch.name, batch.batchNumber,
                      batch.expiryDate.isValid() ? Fmt::date(batch.expiryDate, Fmt::Pattern::Date)
                                                 : QString()};
        if (!blind)
            row.append(units(batch.quantity));
        row.append(QString()); // written in by hand at the shelf
        table.rows.append(row);
    }
    return table;
}

ExportNames countSheetNames(const QDate& day)
{
    return ExportNames::named(QStringLiteral("Count Sheet"), QStringLiteral("Save Count Sheet"),
                              QStringLiteral("CountSheet_"), QStringLiteral("Stock Take Count Sheet"), day);
}

QString countSheetLine(const QDate& day)
{
    return QStringLiteral("Counted by: ____________________   Date: ") + Fmt::date(day, Fmt::Pattern::Date);
}

VarianceTotals varianceTotals(const QList<VarianceLine>& lines)
{
    VarianceTotals totals;
    for (const VarianceLine& line : lines) {
        ++totals.counted;
        const qint64 variance = line.variance();
        if (variance != 0)
            ++totals.differing;
        if (variance < 0)
            totals.unitsShort -= variance;
        else
            totals.unitsOver += variance;
        totals.value += line.varianceValue();
    }
    return totals;
}

// ---- movements report ----

QStringList movementsHeader()
{
    return {QStringLiteral("Date"),        QStringLiteral("Drug Name"), QStringLiteral("Batch"),
            QStringLiteral("Type"),        QStringLiteral("Quantity"),  QStringLiteral("Stock Before"),
            QStringLiteral("Stock After"), QStringLiteral("Reason"),    QStringLiteral("User")};
}

QString drugNameOf(const MovementLine& line)
{
    return line.drugExists() ? line.drugName : QStringLiteral("Deleted drug #%1").arg(line.movement.drugId);
}

QStringList movementCells(const MovementLine& line)
{
    const StockMovement& m = line.movement;
    return {Fmt::shownDateTime(m.movementDate),
            drugNameOf(line),
            line.batchNumber,
            m.movementType,
            signedUnits(signedChange(m)),
            QString::number(m.previousStock),
            QString::number(m.newStock),
            m.reason.value_or(QString()),
            line.userName};
}

ReportTable movementsWorkbook(const QList<MovementLine>& lines)
{
    ReportTable table{movementsHeader() << QStringLiteral("Value (UGX)"), {}};
    table.rows.reserve(lines.size());
    for (const MovementLine& line : lines) {
        const StockMovement& m = line.movement;
        table.rows.append({dateTime(m.movementDate), drugNameOf(line), line.batchNumber, m.movementType,
                           signedChange(m), m.previousStock, m.newStock, m.reason.value_or(QString()),
                           line.userName, double(signedChange(m)) * line.buyingPrice});
    }
    return table;
}

ReportTable movementsPdf(const QList<MovementLine>& lines)
{
    ReportTable table{movementsHeader() << QStringLiteral("Value"), {}};
    table.rows.reserve(lines.size());
    for (const MovementLine& line : lines) {
        ReportRow row;
        for (const QString& cell : movementCells(line))
            row.append(cell);
        row.append(Fmt::money(double(signedChange(line.movement)) * line.buyingPrice));
        table.rows.append(std::move(row));
    }
    return table;
}

ExportNames movementsNames(const QDate& day)
{
    return ExportNames::named(
        QStringLiteral("Stock Movements"), QStringLiteral("Save Stock Movements Report"),
        QStringLiteral("StockMovements_"), QStringLiteral("Stock Movements Report"), day);
}

MovementCards movementCards(const MovementTotals& totals)
{
    return {Fmt::money(totals.valueIn),
            units(totals.unitsIn) + QStringLiteral(" units in"),
            Fmt::money(totals.valueOut),
            units(totals.unitsOut) + QStringLiteral(" units out"),
            Fmt::money(totals.valueAdjusted),
            signedUnits(totals.unitsAdjusted) + QStringLiteral(" units adjusted")};
}

} // namespace StockFigures
