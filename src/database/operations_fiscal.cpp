/*
 * Keeps a database queue of documents that report sales to a fiscal service, together with the
 * goods codes and stock movements reported beside them. A sale queues one receipt and a void
 * queues a credit note built from it. A worker claims a due row for a limited time, gathers its
 * contents with fiscalSource, and then records the outcome as issued, to be retried, or failed.
 * The row's status, next attempt time and claim expiry are the state these steps share, and their
 * UPDATE conditions keep competing workers and late answers apart. The FiscalQueries methods wrap
 * the same operations as live queries and database jobs for the rest of the program.
 */
#include "database/operations_fiscal.h"

#include "database/app_database.h"
#include "database/database_error.h"
#include "database/operations_corrections.h"
#include "database/operations_tax.h"
#include "database/sales_activity.h"
#include "database/stock_rules.h"
#include "database/tax_schema.h"
#include "util/clock.h"

namespace {

namespace DocumentKind = TaxSchema::DocumentKind;
namespace Status = TaxSchema::Status;

// entryOf reads these columns by position, so a change here must be matched there. The LEFT JOIN
// keeps an entry whose sale row is gone. The text ends in a space because entries appends the
// WHERE or ORDER BY part directly, and that part may use the aliases d and s.
const QString entryColumns = QStringLiteral(
    "SELECT d.id, d.kind, d.sale_id, d.reference, d.status, d.attempts, d.next_attempt_at, d.last_error, "
    "d.fiscal_number, d.verification_code, d.qr_text, d.document_id, d.created_at, d.sent_at, "
    "s.receipt_number, "
    "s.final_amount FROM fiscal_documents d LEFT JOIN sales s ON s.id = d.sale_id ");

// Keeps a NULL time apart from epoch second 0, which is a real moment in 1970.
std::optional<QDateTime> optionalMoment(const Row& row, int column)
{
    const QVariant value = row.value(column);
    return value.isNull() ? std::nullopt : std::optional(fromEpochSeconds(value.toLongLong()));
}

// NULL text columns become empty strings and a missing sale gives an amount of 0; the next attempt
// and the sending time stay optional.
FiscalEntry entryOf(const Row& row)
{
    FiscalEntry e;
    e.id = row.value(0).toLongLong();
    e.kind = row.value(1).toString();
    e.saleId = row.value(2).toLongLong();
    e.reference = row.value(3).toString();
    e.status = row.value(4).toString();
    e.attempts = row.value(5).toLongLong();
    e.nextAttemptAt = optionalMoment(row, 6);
    e.lastError = row.value(7).toString();
    e.fiscalNumber = row.value(8).toString();
    e.verificationCode = row.value(9).toString();
    e.qrText = row.value(10).toString();
    e.documentId = row.value(11).toString();
    e.createdAt = fromEpochSeconds(row.value(12).toLongLong());
    e.sentAt = optionalMoment(row, 13);
    e.receiptNumber = row.value(14).toString();
    e.amount = row.value(15).toDouble();
    return e;
}

QList<FiscalEntry> entries(Connection& c, const QString& tail, const QVariantList& args)
{
    QList<FiscalEntry> out;
    c.forEachRow(entryColumns + tail, args, nullptr, [&](const Row& row) { out.append(entryOf(row)); });
    return out;
}

// The code a drug is registered under: its barcode, else the pharmacy's own code for it.
QString goodsCodeFor(qint64 drugId, const QString& barcode)
{
    const QString code = barcode.trimmed();
    // Pads the id to six digits: drug 42 without a barcode becomes QP000042. A longer id is not
    // cut, so 1234567 gives QP1234567. A barcode of nothing but spaces counts as none.
    return code.isEmpty() ? QStringLiteral("QP%1").arg(drugId, 6, 10, QLatin1Char('0')) : code;
}

// A database held at an earlier version (the upgrade's tests build one through the operations)
// has no fiscal queue to look at.
bool hasFiscalQueue(Connection& c)
{
    return Migrations::holds(c, TaxSchema::fiscalDocuments());
}

} // namespace

bool FiscalEntry::isCreditNote() const
{
    return kind == DocumentKind::creditNote;
}

namespace Ops {

// The receipt number is the document's reference, and a conflict on it is ignored, so queueing the
// same sale twice leaves one row. Unlike queueCreditNote this does not look for the table first,
// so the table must exist.
void queueFiscalReceipt(Connection& c, const Sale& sale)
{
    c.execute(QStringLiteral("INSERT INTO fiscal_documents (kind, sale_id, reference) VALUES (?, ?, ?) "
                             "ON CONFLICT (reference) DO NOTHING"),
              {DocumentKind::sale, sale.id, sale.receiptNumber});
}

void queueCreditNote(Connection& c, qint64 saleId)
{
    if (!hasFiscalQueue(c))
        return;
    // Selecting from the receipt's own row means that a sale without a queued receipt gets no
    // credit note. Receipt R-17 gives the reference R-17-CN, and a second call meets that
    // reference and adds nothing. The receipt's status does not matter here: claimFiscalDocument
    // holds the credit note back until the receipt is sent.
    c.execute(QStringLiteral("INSERT INTO fiscal_documents (kind, sale_id, reference) SELECT ?, sale_id, "
                             "reference || '-CN' FROM fiscal_documents WHERE sale_id = ? AND kind = ? "
                             "ON CONFLICT (reference) DO NOTHING"),
              {DocumentKind::creditNote, saleId, DocumentKind::sale});
}

// True as soon as a receipt is queued, whether it is pending, sent or failed. The table is checked
// first so that the count does not run against a database that lacks it.
bool isFiscalised(Connection& c, qint64 saleId)
{
    return hasFiscalQueue(c) &&
           c.scalar(QStringLiteral("SELECT COUNT(*) FROM fiscal_documents WHERE sale_id = ? AND kind = ?"),
                    {saleId, DocumentKind::sale})
                   .toLongLong() > 0;
}

// Picks the oldest due row, then takes it with an UPDATE that repeats the status and claim tests,
// so of two workers that picked the same row one changes nothing and gets none. With now at 1000
// and a lease of 60 the claim lasts to 1060: another worker is refused at 1060 and may take the
// row at 1061. A credit note is passed over until its receipt is sent, without holding up other
// sales.
std::optional<FiscalEntry> claimFiscalDocument(Connection& c, const QDateTime& now, int leaseSeconds)
{
    const qint64 at = toEpochSeconds(now);
    const QVariant id = c.scalar(
        QStringLiteral(
            "SELECT d.id FROM fiscal_documents d WHERE d.status = ? AND (d.next_attempt_at IS NULL OR "
            "d.next_attempt_at <= ?) AND (d.claimed_until IS NULL OR d.claimed_until < ?) AND (d.kind = ? "
            "OR EXISTS (SELECT 1 FROM fiscal_documents o WHERE o.sale_id = d.sale_id AND o.kind = ? AND "
            "o.status = ?)) ORDER BY d.id LIMIT 1"),
        {Status::pending, at, at, DocumentKind::sale, DocumentKind::sale, Status::sent});
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    // Counted before anything is sent: a worker that dies after sending leaves a row whose attempts
    // say that the service may hold the document, which is then asked for before sending again.
    if (c.execute(QStringLiteral(
                      "UPDATE fiscal_documents SET claimed_until = ?, attempts = attempts + 1 WHERE id = ? "
                      "AND status = ? AND (claimed_until IS NULL OR claimed_until < ?)"),
                  {at + leaseSeconds, id, Status::pending, at}) == 0)
        return std::nullopt; // another till took it a moment ago
    // Read again after the update, so the attempts include this claim: a row that stood at 0 comes
    // back with 1.
    return entries(c, QStringLiteral("WHERE d.id = ?"), {id}).value(0);
}

// Collects what is needed to build the document: the sale, the cashier's name, the lines, and for
// a credit note the original receipt and the reason. Throws DatabaseError when the sale is gone.
FiscalSource fiscalSource(Connection& c, const FiscalEntry& entry)
{
    FiscalSource source;
    source.entry = entry;
    const std::optional<Sale> sale = getSaleById(c, entry.saleId);
    if (!sale)
        throw DatabaseError(QStringLiteral("Sale #%1 of fiscal document %2 does not exist")
                                .arg(entry.saleId)
                                .arg(entry.reference));
    source.sale = *sale;
    source.cashierName =
        c.scalar(QStringLiteral("SELECT full_name FROM users WHERE id = ?"), {sale->cashierId}).toString();
    // The LEFT JOINs keep a line whose drug, category or movement can't be found. The MIN subquery
    // allows one movement per line; a plain join on the reason would repeat a line when the drug
    // has several movements for this sale. Two lines of the same drug therefore share the first
    // movement and its stock before the sale.
    c.forEachRow(
        QStringLiteral(
            "SELECT i.drug_id, i.drug_name, d.unit, g.goods_code, d.barcode, i.quantity, i.unit_price, "
            "i.total_price, COALESCE(i.discount_share, 0), COALESCE(i.tax_category_id, 0), t.treatment, "
            "COALESCE(i.tax_rate, 0), COALESCE(i.tax_amount, 0), m.id, m.previous_stock, d.buying_price FROM "
            "sale_items i "
            "LEFT JOIN drugs d ON d.id = i.drug_id LEFT JOIN fiscal_goods g ON g.drug_id = i.drug_id "
            "LEFT JOIN tax_categories t ON t.id = i.tax_category_id "
            "LEFT JOIN stock_movements m ON m.id = (SELECT MIN(x.id) FROM stock_movements x WHERE "
            "x.drug_id = i.drug_id AND x.reason = ?) WHERE i.sale_id = ? ORDER BY i.id"),
        {StockRules::Reason::sale(entry.saleId), entry.saleId}, nullptr, [&](const Row& row) {
            FiscalSourceLine line;
            line.drugId = row.value(0).toLongLong();
            line.drugName = row.value(1).toString();
            line.unit = row.isNull(2) ? QStringLiteral("piece") : row.value(2).toString();
            line.registered = !row.isNull(3);
            // A registered drug keeps the code stored in fiscal_goods even if its barcode has
            // changed since; otherwise the code is worked out from the barcode or the id.
            line.goodsCode = line.registered ? row.value(3).toString()
                                             : goodsCodeFor(line.drugId, row.value(4).toString());
            line.quantity = row.value(5).toLongLong();
            line.unitPrice = row.value(6).toDouble();
            line.total = row.value(7).toDouble();
            line.discount = row.value(8).toDouble();
            line.categoryId = row.value(9).toLongLong();
            // Covers a line sold without a tax category as well as one whose category no longer
            // exists.
            line.treatment = row.isNull(10) ? QStringLiteral("standard") : row.value(10).toString();
            line.rate = row.value(11).toDouble();
            line.tax = row.value(12).toDouble();
            line.movementId = row.value(13).toLongLong();
            line.stockBefore = row.value(14).toLongLong();
            line.unitCost = row.value(15).toDouble();
            source.lines.append(line);
        });
    if (entry.isCreditNote()) {
        // Claiming lets a credit note through once its receipt is sent, so by then this entry
        // holds what saveFiscalIssued stored, such as the fiscal number.
        source.original = fiscalEntry(c, entry.saleId, DocumentKind::sale);
        // Joins action and details with a bar so that one scalar brings both from the newest
        // matching log row. The split is made at the first bar, so details may contain bars
        // themselves: "A|b|c" gives "A" and "b|c".
        const QVariant details = c.scalar(
            QStringLiteral(
                "SELECT action || '|' || details FROM activity_logs WHERE module = ? AND details LIKE ? "
                "ORDER BY id DESC LIMIT 1"),
            {SalesActivity::module, SalesActivity::detailsPatternForSale(entry.saleId)});
        const QString text = details.toString();
        const auto correction = SalesActivity::parseCorrection(text.section(QLatin1Char('|'), 0, 0),
                                                               text.section(QLatin1Char('|'), 1));
        // Without a log entry that can be parsed, or with an empty reason in it, the receipt
        // number supplies the text, so the reason is not left blank.
        source.reason = correction && !correction->reason.isEmpty()
                            ? correction->reason
                            : QStringLiteral("Void of receipt %1").arg(sale->receiptNumber);
    }
    return source;
}

// Has no condition on the status, unlike the retry and failure updates: an issued document is
// recorded whatever the row said before. Those two need a pending row, so a late error can't undo
// this one.
void saveFiscalIssued(Connection& c, qint64 entryId, const QString& fiscalNumber,
                      const QString& verificationCode, const QString& qrText, const QString& documentId,
                      const QDateTime& now)
{
    c.execute(
        QStringLiteral("UPDATE fiscal_documents SET status = ?, fiscal_number = ?, verification_code = ?, "
                       "qr_text = ?, document_id = ?, sent_at = ?, last_error = NULL, claimed_until = NULL, "
                       "next_attempt_at = NULL WHERE id = ?"),
        {Status::sent, fiscalNumber, verificationCode, qrText, documentId, toEpochSeconds(now), entryId});
}

// The row stays pending and its claim is released, so it can be taken again from the given time
// on. The attempts are left alone because claimFiscalDocument has already counted this one.
void saveFiscalRetry(Connection& c, qint64 entryId, const QString& error, const QDateTime& next)
{
    c.execute(QStringLiteral(
                  "UPDATE fiscal_documents SET last_error = ?, next_attempt_at = ?, claimed_until = NULL "
                  "WHERE id = ? AND status = ?"),
              {error, toEpochSeconds(next), entryId, Status::pending});
}

// Moves waiting rows later, not earlier: with next at 500, a row due at 300 or without a time
// moves to 500, while one due at 800 keeps its time and its error. Rows under a live claim are
// skipped, which includes one the caller still holds; saveFiscalRetry releases that.
void postponeFiscalQueue(Connection& c, const QString& error, const QDateTime& next)
{
    c.execute(
        QStringLiteral(
            "UPDATE fiscal_documents SET last_error = ?, next_attempt_at = ?, claimed_until = NULL "
            "WHERE status = ? AND (next_attempt_at IS NULL OR next_attempt_at < ?) AND "
            "(claimed_until IS NULL OR claimed_until < ?)"),
        {error, toEpochSeconds(next), Status::pending, toEpochSeconds(next), toEpochSeconds(Clock::now())});
}

// A failed row is no longer claimed or postponed, since both look for pending ones;
// resendFiscalDocument puts it back in the queue.
void saveFiscalFailure(Connection& c, qint64 entryId, const QString& error)
{
    c.execute(QStringLiteral(
                  "UPDATE fiscal_documents SET status = ?, last_error = ?, claimed_until = NULL WHERE id = ? "
                  "AND status = ?"),
              {Status::failed, error, entryId, Status::pending});
}

// Accepts failed rows and returns false for an unknown id or another status, so a sent document
// can't be queued again. Clearing the time makes it due at once. The attempts are kept, so they
// still tell that the service may already hold the document.
bool resendFiscalDocument(Connection& c, qint64 entryId)
{
    return c.execute(QStringLiteral(
                         "UPDATE fiscal_documents SET status = ?, next_attempt_at = NULL WHERE id = ? AND "
                         "status = ?"),
                     {Status::pending, entryId, Status::failed}) > 0;
}

// The movement id is the starting mark: unreportedStock looks at movements after it. A drug
// already registered keeps its code and mark, so a repeated call can't move the mark back.
void saveFiscalGoods(Connection& c, qint64 drugId, const QString& goodsCode, qint64 reportedMovementId)
{
    c.execute(QStringLiteral(
                  "INSERT INTO fiscal_goods (drug_id, goods_code, reported_movement_id) VALUES (?, ?, ?) "
                  "ON CONFLICT (drug_id) DO NOTHING"),
              {drugId, goodsCode, reportedMovementId});
}

// Both ends are left out: with the mark at 10 and beforeMovementId 15, movements 11 to 14 are
// considered. The inner join on fiscal_goods means that an unregistered drug gives an empty list.
QList<FiscalStockMovement> unreportedStock(Connection& c, qint64 drugId, qint64 beforeMovementId)
{
    QList<FiscalStockMovement> out;
    c.forEachRow(
        QStringLiteral("SELECT m.id, m.movement_type, m.quantity, m.reason, m.movement_date, g.goods_code, "
                       "d.buying_price FROM stock_movements m JOIN fiscal_goods g ON g.drug_id = m.drug_id "
                       "LEFT JOIN drugs d ON d.id = m.drug_id WHERE m.drug_id = ? AND m.id > "
                       "g.reported_movement_id AND m.id < ? ORDER BY m.id"),
        {drugId, beforeMovementId}, nullptr, [&](const Row& row) {
            const QString reason = row.value(3).toString();
            // A sale's own movement and its void's travel with their documents.
            if (reason.startsWith(QLatin1String("Sale #")) ||
                reason.startsWith(QLatin1String("Void of Sale #")))
                return;
            const QString type = row.value(1).toString();
            const qint64 quantity = row.value(2).toLongLong();
            FiscalStockMovement m;
            m.movementId = row.value(0).toLongLong();
            m.drugId = drugId;
            // The sign carries the direction: an out movement stored as 5 becomes -5, and other
            // types keep the stored value.
            m.quantity = type == StockRules::MovementType::out ? -quantity : quantity;
            m.reason = reason;
            m.at = fromEpochSeconds(row.value(4).toLongLong());
            m.goodsCode = row.value(5).toString();
            m.unitCost = row.value(6).toDouble();
            if (m.quantity != 0)
                out.append(m);
        });
    return out;
}

// The mark moves forward only: after 20 is saved, a late call with 15 changes nothing, so
// movements already reported are not offered again.
void saveStockReported(Connection& c, qint64 drugId, qint64 movementId)
{
    c.execute(QStringLiteral("UPDATE fiscal_goods SET reported_movement_id = ? WHERE drug_id = ? AND "
                             "reported_movement_id < ?"),
              {movementId, drugId, movementId});
}

std::optional<FiscalEntry> fiscalEntry(Connection& c, qint64 saleId, const QString& kind)
{
    const QList<FiscalEntry> found =
        entries(c, QStringLiteral("WHERE d.sale_id = ? AND d.kind = ?"), {saleId, kind});
    return found.isEmpty() ? std::nullopt : std::optional(found.first());
}

// Newest first. An empty status lists the documents of every status.
QList<FiscalEntry> fiscalQueue(Connection& c, const QString& status, int limit)
{
    if (status.isEmpty())
        return entries(c, QStringLiteral("ORDER BY d.id DESC LIMIT ?"), {limit});
    return entries(c, QStringLiteral("WHERE d.status = ? ORDER BY d.id DESC LIMIT ?"), {status, limit});
}

// Selects by the date of the sale, not of the sending. The range runs from the start of the day up
// to, but not including, the start of the next, so a sale at midnight falls on one day, and days
// shortened or lengthened by a clock change are covered whole.
QList<FiscalEntry> fiscalReceiptsOn(Connection& c, const QDate& day)
{
    return entries(
        c, QStringLiteral("WHERE d.kind = ? AND s.sale_date >= ? AND s.sale_date < ? ORDER BY d.id"),
        {DocumentKind::sale, toEpochSeconds(day.startOfDay()), toEpochSeconds(day.addDays(1).startOfDay())});
}

// A row without a time counts as 0, a moment long past, because MIN would otherwise skip it: NULL
// and 500 give 0. No value means that nothing is pending. Claimed rows and credit notes waiting
// for their receipt count too, so a past moment does not promise that claimFiscalDocument finds a
// row.
std::optional<QDateTime> nextFiscalAttempt(Connection& c)
{
    const QVariant next =
        c.scalar(QStringLiteral("SELECT MIN(COALESCE(next_attempt_at, 0)) FROM fiscal_documents WHERE "
                                "status = ?"),
                 {Status::pending});
    if (!next.isValid() || next.isNull())
        return std::nullopt;
    return fromEpochSeconds(next.toLongLong());
}

} // namespace Ops

LiveQuery<FiscalEntry> FiscalQueries::watchQueue(const QString& status, int limit) const
{
    // The reader captures status and limit by value because it can run after this call has
    // returned.
    return LiveQuery<FiscalEntry>(m_database.liveQueries(), QStringLiteral("fiscal:queue"), {status, limit},
                                  {QStringLiteral("fiscal_documents")}, [status, limit](Connection& c) {
                                      return Ops::fiscalQueue(c, status, limit);
                                  });
}

// Gives one pair, pending first and failed second, wrapped in a list because a live query yields
// rows. The order of args decides which count is which. On an empty table both sums are NULL and
// read as 0.
LiveQuery<QPair<qint64, qint64>> FiscalQueries::watchCounts() const
{
    return LiveQuery<QPair<qint64, qint64>>(
        m_database.liveQueries(), QStringLiteral("fiscal:counts"), {}, {QStringLiteral("fiscal_documents")},
        [](Connection& c) {
            const QVariantList args{Status::pending, Status::failed};
            QPair<qint64, qint64> counts;
            c.forEachRow(
                QStringLiteral("SELECT SUM(CASE WHEN status = ? THEN 1 ELSE 0 END), SUM(CASE WHEN status = ? "
                               "THEN 1 ELSE 0 END) FROM fiscal_documents"),
                args, nullptr, [&](const Row& row) {
                    counts = {row.value(0).toLongLong(), row.value(1).toLongLong()};
                });
            return QList<QPair<qint64, qint64>>{counts};
        });
}

QFuture<std::optional<FiscalEntry>> FiscalQueries::receiptOf(qint64 saleId) const
{
    return m_database.run(
        [saleId](Connection& c) { return Ops::fiscalEntry(c, saleId, DocumentKind::sale); });
}

// Reads the tax book and the receipt in one job; the receipt is empty for a sale that was not
// queued.
QFuture<SaleVat> FiscalQueries::saleVat(qint64 saleId) const
{
    return m_database.run([saleId](Connection& c) {
        return SaleVat{Ops::getTaxBook(c), Ops::fiscalEntry(c, saleId, DocumentKind::sale)};
    });
}

QFuture<bool> FiscalQueries::resend(qint64 entryId) const
{
    // The result tells whether a failed row was put back in the queue.
    return m_database.transaction([entryId](Connection& c) { return Ops::resendFiscalDocument(c, entryId); });
}
