/*
 * Appends entries to the two registers and reads them back. A stock change goes through
 * recordMovement, which stores the movement, looks the batch up and, for a register drug whose
 * stock changed, passes the difference to appendEntry; batch edits and deletions reach appendEntry
 * without a movement. Each book entry stores a running balance built on the newest entry of the
 * same drug name, so entries must be written in order and inside the caller's transaction. The
 * reading functions follow the same id order, and the two functions at the end run them through
 * AppDatabase and hand back futures. When DispensingSchema::isKept is false, registerBatch gives
 * an unflagged batch and reverseSupplies returns at once, so neither leads to an entry.
 */
#include "database/operations_registers.h"

#include "database/app_database.h"
#include "database/dispensing_records.h"
#include "database/dispensing_schema.h"
#include "database/operations.h"
#include "util/clock.h"

namespace {

// The select list and its joins in one piece, so a caller adds only WHERE and ORDER BY. entryOf
// reads these columns by position: a column added or moved here must be moved there too. The LEFT
// JOINs keep entries that have no prescription or no matching user, with empty text in their
// place.
const QString entryColumns = QStringLiteral(
    "r.id, r.entry_date, r.drug_name, r.drug_id, r.batch_number, r.quantity, r.balance, r.particulars, "
    "r.sale_id, r.prescription_id, r.patient_name, r.user_id, r.reverses_id, COALESCE(u.full_name, ''), "
    "COALESCE(p.prescriber_name, ''), COALESCE(p.prescriber_registration, ''), "
    "COALESCE(p.prescription_number, '') FROM drug_register r LEFT JOIN users u ON u.id = r.user_id "
    "LEFT JOIN prescriptions p ON p.id = r.prescription_id");

std::optional<qint64> optInteger(const Row& row, int column)
{
    return row.isNull(column) ? std::nullopt : std::optional(row.integer(column));
}

DrugRegisterEntry entryOf(const Row& row)
{
    DrugRegisterEntry e;
    e.id = row.integer(0);
    e.entryDate = row.dateTime(1);
    e.drugName = row.text(2);
    e.drugId = row.integer(3);
    e.batchNumber = row.text(4);
    e.quantity = row.integer(5);
    e.balance = row.integer(6);
    e.particulars = row.text(7);
    e.saleId = optInteger(row, 8);
    e.prescriptionId = optInteger(row, 9);
    e.patientName = row.optText(10);
    e.userId = row.integer(11);
    e.reversesId = optInteger(row, 12);
    e.userName = row.text(13);
    const QString prescriber = row.text(14);
    const QString registration = row.text(15);
    // The brackets appear only when both parts are there. A name without a registration stands
    // alone, and without a name the result is empty.
    e.prescriber = registration.isEmpty() || prescriber.isEmpty()
                       ? prescriber
                       : prescriber + QStringLiteral(" (") + registration + QLatin1Char(')');
    e.prescriptionNumber = row.text(16);
    return e;
}

// The newest entry is the one with the highest id, not the latest date, so a clock set back
// doesn't change which balance is carried on. With no entry yet, the null result converts to 0.
qint64 lastBalance(Connection& c, const QString& drugName)
{
    return c
        .scalar(
            QStringLiteral("SELECT balance FROM drug_register WHERE drug_name = ? ORDER BY id DESC LIMIT 1"),
            {drugName})
        .toLongLong();
}

// Callers fill this by position, so the order of the fields matters. The quantity is signed:
// positive puts units on the page, negative takes them off.
struct NewEntry {
    QString drugName;
    qint64 drugId = 0;
    QString batchNumber;
    qint64 quantity = 0;
    QString particulars;
    std::optional<qint64> movementId;
    DrugRegister::Context context;
    qint64 userId = 0;
};

// Reads the last balance and then inserts, so both steps belong in one transaction: another entry
// for the same name written in between would leave two rows built on the same balance.
void appendEntry(Connection& c, const NewEntry& entry)
{
    // With a last balance of 40, an issue of 5 arrives as -5 and stores 35.
    const qint64 balance = lastBalance(c, entry.drugName) + entry.quantity;
    std::optional<qint64> prescriptionId = entry.context.prescriptionId;
    std::optional<QString> patientName = entry.context.patientName;
    std::optional<qint64> reverses;
    // The oldest unreversed issue is taken: if the sale issued this batch in entries 7 and 9, the
    // first return points at 7 and the next at 9. When none is found, the entry is still written,
    // with the context's prescription and patient and no link to a supply.
    if (entry.context.reversesSupply && entry.context.saleId) {
        // The supply whose units come back: the sale's issue of this batch not reversed before.
        c.forEachRow(
            QStringLiteral("SELECT id, prescription_id, patient_name FROM drug_register r WHERE sale_id = "
                           "? AND drug_id = ? AND quantity < 0 AND NOT EXISTS (SELECT 1 FROM "
                           "drug_register v WHERE v.reverses_id = r.id) ORDER BY id LIMIT 1"),
            {*entry.context.saleId, entry.drugId}, nullptr, [&](const Row& row) {
                // The supply's own prescription and patient replace the caller's, even when they
                // are null, so the reversal matches the entry it reverses.
                reverses = row.integer(0);
                prescriptionId = optInteger(row, 1);
                patientName = row.optText(2);
            });
    }
    Ops::insert(c, DrugRegisterCompanion{.entryDate = Clock::now(),
                                         .drugName = entry.drugName,
                                         .drugId = entry.drugId,
                                         .batchNumber = entry.batchNumber,
                                         .quantity = entry.quantity,
                                         .balance = balance,
                                         .particulars = entry.particulars,
                                         .movementId = entry.movementId,
                                         .saleId = entry.context.saleId,
                                         .prescriptionId = prescriptionId,
                                         .patientName = patientName,
                                         .userId = entry.context.userId.value_or(entry.userId),
                                         .reversesId = reverses});
}

} // namespace

namespace Ops {

// A missing row gives the default batch too, whose cleared flag and zero quantity make
// recordMovement, noteBatchEdit and noteBatchDeleted write nothing for it.
DrugRegister::Batch registerBatch(Connection& c, qint64 drugId)
{
    DrugRegister::Batch batch;
    if (!DispensingSchema::isKept(c))
        return batch;
    c.forEachRow(
        QStringLiteral("SELECT id, name, batch_number, register_drug, quantity FROM drugs WHERE id = ?"),
        {drugId}, nullptr, [&](const Row& row) {
            batch.id = row.integer(0);
            batch.name = row.text(1);
            batch.batchNumber = row.text(2);
            batch.registerDrug = row.flag(3);
            batch.quantity = row.integer(4);
        });
    return batch;
}

StockMovement recordMovement(Connection& c, const StockMovementsCompanion& movement,
                             const DrugRegister::Context& context)
{
    const StockMovement stored = insertReturning<StockMovement>(c, movement);
    // Read from the drugs row as it is now, so after a rename the movement lands on the new name's
    // page.
    const DrugRegister::Batch batch = registerBatch(c, stored.drugId);
    // The entry's quantity comes from the stored stock levels: from 20 to 17 gives -3. A movement
    // that leaves the stock level unchanged gets no entry.
    if (batch.registerDrug && stored.newStock != stored.previousStock)
        appendEntry(c,
                    NewEntry{batch.name, batch.id, batch.batchNumber, stored.newStock - stored.previousStock,
                             stored.reason.value_or(QString()), stored.id, context, stored.userId});
    return stored;
}

// Both entries use the quantity from before the edit, because a change of quantity is booked
// separately by recordMovement. Example: 30 units of A become 25 units of B. Here A gets -30 and B
// gets +30; the movement then adds -5 to B, which ends 25 higher.
void noteBatchEdit(Connection& c, const DrugRegister::Batch& before, const DrugRegister::Batch& after,
                   qint64 userId)
{
    // A rename counts only while the batch is flagged afterwards. If the flag is cleared in the
    // same edit, the first test already covers it, and an unflagged batch has no page to leave.
    const bool moves =
        before.registerDrug != after.registerDrug || (after.registerDrug && before.name != after.name);
    if (!moves || before.quantity == 0)
        return;
    // A rename of a flagged batch passes through both blocks and writes two entries; setting or
    // clearing the flag passes through one.
    if (before.registerDrug) {
        const QString why = !after.registerDrug ? QStringLiteral("Taken off the register")
                                                : QStringLiteral("Renamed to %1").arg(after.name);
        // The two empty braces are the movement id and the context, so the entry links to no
        // movement or sale and is answered for by userId.
        appendEntry(
            c, NewEntry{before.name, before.id, before.batchNumber, -before.quantity, why, {}, {}, userId});
    }
    if (after.registerDrug) {
        const QString why = !before.registerDrug ? QStringLiteral("Entered in the register")
                                                 : QStringLiteral("Renamed from %1").arg(before.name);
        appendEntry(c,
                    NewEntry{after.name, after.id, after.batchNumber, before.quantity, why, {}, {}, userId});
    }
}

// Works from the batch as read before the deletion and doesn't look at the drugs row, so the
// caller must fetch it with registerBatch while the row still exists.
void noteBatchDeleted(Connection& c, const DrugRegister::Batch& before, qint64 userId)
{
    if (before.registerDrug && before.quantity != 0)
        appendEntry(c, NewEntry{before.name,
                                before.id,
                                before.batchNumber,
                                -before.quantity,
                                QStringLiteral("Batch deleted from the catalogue"),
                                {},
                                {},
                                userId});
}

// Here supplies are positive and reversals negative, the opposite of the drugs book. The quantity
// test keeps reversals from being reversed themselves, and the NOT EXISTS test makes a second call
// for the same sale add nothing.
void reverseSupplies(Connection& c, qint64 saleId, qint64 userId, const QDateTime& now)
{
    if (!DispensingSchema::isKept(c))
        return;
    c.execute(
        QStringLiteral(
            "INSERT INTO prescription_register (entry_date, prescription_id, sale_id, sale_item_id, drug_id, "
            "drug_name, strength, dose_form, legal_class, quantity, directions, patient_name, user_id, "
            "reverses_id) SELECT ?, prescription_id, sale_id, sale_item_id, drug_id, drug_name, strength, "
            "dose_form, legal_class, -quantity, directions, patient_name, ?, id FROM prescription_register r "
            "WHERE sale_id = ? AND quantity > 0 AND NOT EXISTS (SELECT 1 FROM prescription_register v WHERE "
            "v.reverses_id = r.id) ORDER BY id"),
        {now, userId, saleId});
}

// UNION drops duplicates, so a name with both entries and flagged batches comes once. A name whose
// batches are gone or unflagged still appears through its entries.
QStringList registerDrugNames(Connection& c)
{
    QStringList names;
    c.forEachRow(QStringLiteral("SELECT drug_name FROM drug_register UNION SELECT name FROM drugs WHERE "
                                "register_drug = 1 ORDER BY 1"),
                 {}, nullptr, [&](const Row& row) { names << row.text(0); });
    return names;
}

DrugRegisterPage drugRegisterPage(Connection& c, const QString& drugName, const QDateTime& from,
                                  const QDateTime& to)
{
    DrugRegisterPage page;
    page.drugName = drugName;
    // Strictly before the start, while the entries below include it: an entry dated exactly at the
    // start is listed on the page and not counted in the opening balance.
    page.openingBalance = c.scalar(QStringLiteral("SELECT balance FROM drug_register WHERE drug_name = ? AND "
                                                  "entry_date < ? ORDER BY id DESC LIMIT 1"),
                                   {drugName, from})
                              .toLongLong();
    c.forEachRow(QStringLiteral("SELECT ") + entryColumns +
                     QStringLiteral(
                         " WHERE r.drug_name = ? AND r.entry_date >= ? AND r.entry_date <= ? ORDER BY r.id"),
                 {drugName, from, to}, nullptr, [&](const Row& row) { page.entries << entryOf(row); });
    // The stored balance of the last entry is taken rather than a sum: opening at 40 with entries
    // of -5 and +20 closes at 55. A period without entries closes as it opened.
    page.closingBalance = page.entries.isEmpty() ? page.openingBalance : page.entries.last().balance;
    return page;
}

QList<PrescriptionRegisterEntry> prescriptionRegister(Connection& c, const QDateTime& from,
                                                      const QDateTime& to, const QString& drugName)
{
    QString sql = QStringLiteral(
        "SELECT r.id, r.entry_date, r.prescription_id, r.sale_id, COALESCE(s.receipt_number, ''), "
        "r.drug_name, "
        "COALESCE(r.strength, ''), COALESCE(r.dose_form, ''), COALESCE(r.legal_class, ''), r.quantity, "
        "COALESCE(r.directions, ''), r.patient_name, COALESCE(p.prescriber_name, ''), "
        "COALESCE(p.prescriber_registration, ''), COALESCE(p.facility, ''), p.date_written, "
        "COALESCE(p.prescription_number, ''), COALESCE(p.override_reason, ''), COALESCE(u.full_name, ''), "
        "r.reverses_id FROM prescription_register r LEFT JOIN prescriptions p ON p.id = r.prescription_id "
        "LEFT JOIN sales s ON s.id = r.sale_id LEFT JOIN users u ON u.id = r.user_id "
        "WHERE r.entry_date >= ? AND r.entry_date <= ?");
    QVariantList args{from, to};
    // The condition and its argument are added together, since the arguments are bound in the
    // order of the question marks.
    if (!drugName.isEmpty()) {
        sql += QStringLiteral(" AND r.drug_name = ?");
        args << drugName;
    }
    sql += QStringLiteral(" ORDER BY r.id");
    QList<PrescriptionRegisterEntry> out;
    c.forEachRow(sql, args, nullptr, [&](const Row& row) {
        PrescriptionRegisterEntry e;
        e.id = row.integer(0);
        e.entryDate = row.dateTime(1);
        e.prescriptionId = row.integer(2);
        e.saleId = row.integer(3);
        e.receiptNumber = row.text(4);
        e.drugName = row.text(5);
        e.strength = row.text(6);
        e.doseForm = row.text(7);
        e.legalClass = row.text(8);
        e.quantity = row.integer(9);
        e.directions = row.text(10);
        e.patientName = row.text(11);
        e.prescriberName = row.text(12);
        e.prescriberRegistration = row.text(13);
        e.facility = row.text(14);
        // Null when the prescription has no date or the join found no prescription; dateWritten
        // then stays unset.
        if (!row.isNull(15))
            e.dateWritten = row.dateTime(15).date();
        e.prescriptionNumber = row.text(16);
        e.overrideReason = row.text(17);
        e.userName = row.text(18);
        e.reversesId = optInteger(row, 19);
        out << e;
    });
    return out;
}

// Starts from the names of the pages, so a name with entries but no flagged batch is compared too,
// with a stock of 0. Two flagged batches of 30 and 25 under one name agree with a book balance of
// 55.
QList<RegisterBalance> registerBalances(Connection& c)
{
    QList<RegisterBalance> out;
    for (const QString& name : registerDrugNames(c)) {
        RegisterBalance balance;
        balance.drugName = name;
        balance.book = lastBalance(c, name);
        balance.stock =
            c.scalar(QStringLiteral("SELECT COALESCE(SUM(quantity), 0) FROM drugs WHERE name = ? AND "
                                    "register_drug = 1"),
                     {name})
                .toLongLong();
        out << balance;
    }
    return out;
}

} // namespace Ops

QFuture<RegisterRead> readRegisters(AppDatabase& database, const QString& drugName, const QDateTime& from,
                                    const QDateTime& to)
{
    // The name and dates are captured by value, because the work may run after the caller's
    // references are gone.
    return database.run([drugName, from, to](Connection& c) {
        RegisterRead read;
        const QStringList names = drugName.isEmpty() ? Ops::registerDrugNames(c) : QStringList{drugName};
        for (const QString& name : names)
            read.pages << Ops::drugRegisterPage(c, name, from, to);
        read.prescriptions = Ops::prescriptionRegister(c, from, to, drugName);
        // Covers every page even when a single drug was asked for.
        read.balances = Ops::registerBalances(c);
        return read;
    });
}

QFuture<QStringList> registerDrugNames(AppDatabase& database)
{
    // The Ops:: prefix picks the overload that takes a connection; the plain name here would mean
    // this function.
    return database.run([](Connection& c) { return Ops::registerDrugNames(c); });
}
