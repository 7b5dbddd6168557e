#include "services/stock_entry.h"

#include "database/stock_rules.h"
#include "util/formatting.h"

#include <QRegularExpression>
#include <cmath>

namespace StockEntry {

Reading<qint64> readUnits(const QString& text, qint64 minimum)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Enter a quantity");
    const std::optional<qint64> read = Fmt::readWhole(trimmed);
    if (!read) {
        // Digits that are fine but too many for any stock.
        if (Fmt::readDecimal(trimmed) && !trimmed.contains(QLatin1Char('.')))
            return QStringLiteral("The quantity is too large");
        return QStringLiteral("Enter a whole number of units");
    }
    const qint64 value = *read;
    if (value < minimum)
        return minimum > 0 ? QStringLiteral("The quantity must be more than 0")
                           : QStringLiteral("The quantity cannot be negative");
    return value;
}

Reading<qint64> readUnits(const QString& text, qint64 minimum, const PackLevels& units, int unitLevel)
{
    if (!units.hasPacks())
        return readUnits(text, minimum);
    const std::variant<qint64, QString> read = units.read(text, unitLevel);
    if (const auto* message = std::get_if<QString>(&read))
        return *message;
    const qint64 value = std::get<qint64>(read);
    if (value < minimum)
        return minimum > 0 ? QStringLiteral("The quantity must be more than 0")
                           : QStringLiteral("The quantity cannot be negative");
    return value;
}

Reading<double> readPrice(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Enter a price");
    const std::optional<double> read = Fmt::readDecimal(trimmed);
    if (!read)
        return QStringLiteral("Enter a price such as 1500 or 12.5");
    const double value = *read;
    if (value < 0)
        return QStringLiteral("The price cannot be negative");
    return value;
}

Reading<QDate> readDay(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{4})\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (text.trimmed().isEmpty())
        return QStringLiteral("Enter the expiry date");
    if (!match.hasMatch())
        return QStringLiteral("Enter the date as dd/MM/yyyy");
    const QDate day(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
    if (!day.isValid())
        return QStringLiteral("There is no such day");
    return day;
}

const QStringList& adjustmentReasons()
{
    static const QStringList reasons{StockRules::Reason::damaged, StockRules::Reason::expired,
                                     StockRules::Reason::countCorrection,
                                     StockRules::Reason::returnedToSupplier, StockRules::Reason::other};
    return reasons;
}

bool needsOwnText(const QString& reason)
{
    return reason == StockRules::Reason::other;
}

std::variant<StockAdjustment, FieldMessages> checkAdjustment(const Drug& drug,
                                                             const AdjustmentEntries& entries)
{
    using Field = FieldMessage::Field;
    FieldMessages messages;
    const bool subtract = entries.mode == StockAdjustment::Mode::Subtract;
    const PackLevels units = PackLevels::of(drug);
    const Reading<qint64> quantity = readUnits(entries.quantity, subtract ? 1 : 0, units, entries.unitLevel);
    if (const auto* message = std::get_if<QString>(&quantity)) {
        messages.append({Field::Quantity, *message});
    } else {
        const qint64 typed = std::get<qint64>(quantity);
        if (subtract && typed > drug.quantity)
            messages.append(
                {Field::Quantity, QStringLiteral("Only %1 in stock: this would leave negative stock")
                                      .arg(units.baseUnits(drug.quantity))});
        else if (!subtract && typed == drug.quantity)
            messages.append(
                {Field::Quantity, QStringLiteral("The stock is already %1").arg(units.baseUnits(typed))});
    }
    QString reason = entries.reason;
    if (!adjustmentReasons().contains(reason))
        messages.append({Field::Reason, QStringLiteral("Choose a reason")});
    else if (needsOwnText(reason)) {
        reason = entries.otherText.trimmed();
        if (reason.isEmpty())
            messages.append({Field::Reason, QStringLiteral("Say what happened")});
    }
    if (!messages.isEmpty())
        return messages;
    return StockAdjustment{drug.id, entries.mode, std::get<qint64>(quantity), reason};
}

std::variant<DeliveryLine, FieldMessages>
checkDeliveryLine(const DeliveryLineEntries& entries, const QStringList& existingBatches, const QDate& today)
{
    using Field = FieldMessage::Field;
    FieldMessages messages;
    if (!entries.drug)
        messages.append({Field::Drug, QStringLiteral("Scan or search for a drug")});
    const PackLevels units = entries.drug ? PackLevels::of(*entries.drug) : PackLevels();
    const PackLevel* unit = units.level(entries.unitLevel);
    if (!unit)
        unit = &units.base();
    const Reading<qint64> quantity = readUnits(entries.quantity, 1, units, unit->level);
    if (const auto* message = std::get_if<QString>(&quantity))
        messages.append({Field::Quantity, *message});
    DeliveryLine line;
    if (entries.newBatch) {
        DeliveryLine::NewBatch batch;
        batch.batchNumber = entries.batchNumber.trimmed();
        if (batch.batchNumber.isEmpty())
            messages.append({Field::BatchNumber, QStringLiteral("Enter the batch number")});
        else if (batch.batchNumber.size() > 50)
            messages.append({Field::BatchNumber, QStringLiteral("At most 50 characters")});
        else if (existingBatches.contains(batch.batchNumber))
            messages.append(
                {Field::BatchNumber, QStringLiteral("This batch exists already: choose it instead")});
        const Reading<QDate> expiry = readDay(entries.expiryDate);
        if (const auto* message = std::get_if<QString>(&expiry))
            messages.append({Field::ExpiryDate, *message});
        else if (std::get<QDate>(expiry) <= today)
            messages.append({Field::ExpiryDate, QStringLiteral("The expiry date must be after today")});
        else
            batch.expiryDate = std::get<QDate>(expiry).startOfDay();
        const Reading<double> buying = readPrice(entries.buyingPrice);
        const Reading<double> selling = readPrice(entries.sellingPrice);
        if (const auto* message = std::get_if<QString>(&buying))
            messages.append({Field::BuyingPrice, *message});
        else // the cost of one base unit: a box of 30 at 10,000 is 333.33… a tablet, kept exact
            batch.buyingPrice = std::get<double>(buying) / double(unit->size);
        if (const auto* message = std::get_if<QString>(&selling))
            messages.append({Field::SellingPrice, *message});
        else
            batch.sellingPrice = std::get<double>(selling);
        line.newBatch = batch;
    }
    if (!messages.isEmpty())
        return messages;
    line.drugId = entries.drug->id;
    line.quantity = std::get<qint64>(quantity);
    return line;
}

std::optional<FieldMessage> checkReference(const QString& reference)
{
    if (reference.trimmed().isEmpty())
        return FieldMessage{FieldMessage::Field::Reference,
                            QStringLiteral("Enter the invoice or delivery note number")};
    return std::nullopt;
}

} // namespace StockEntry
