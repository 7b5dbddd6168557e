/*
 * Keeps the buying side of the database: suppliers, their invoices and payments, and goods sent
 * back to them with the credit that follows. The select texts and row readers at the top pair up
 * by column position, so a change to one needs the same change in the other. The Ops functions
 * that take an entry check it on the caller's connection and throw DatabaseError at the first rule
 * broken. Some write several rows and count on a surrounding transaction to undo the earlier ones.
 * The functions at the end supply that: each runs one Ops function in a transaction, or hands a
 * read to a live query with the tables it depends on.
 */
#include "database/operations_suppliers.h"

#include "database/app_database.h"
#include "database/attached_lines.h"
#include "database/buying_tables.h"
#include "database/database_error.h"
#include "database/operations.h"
#include "database/operations_stock.h"
#include "database/stock_rules.h"
#include "util/clock.h"
#include "util/formatting.h"

#include <QHash>
#include <cmath>

namespace {

// Amounts are kept in currency units; a difference below a cent is no difference.
constexpr double cent = 0.005;

// Needs the alias "s" for suppliers in whatever statement it is put into. It must stay defined
// above returnSelect, which is built from it when the program starts: constants of one source file
// are initialised in the order they are written.
const QString supplierColumns = QStringLiteral(
    "s.id, s.name, s.contact_person, s.phone, s.email, s.address, s.tin, s.payment_terms_days, "
    "s.lead_time_days, s.is_active, s.created_at");

// Keeps NULL apart from an empty text: NULL becomes std::nullopt, while an empty text in the
// column comes back as an empty string.
std::optional<QString> optionalText(const Row& row, int k)
{
    return row.isNull(k) ? std::nullopt : std::optional(row.text(k));
}

// The supplier read from the result columns `first` onwards, in the order of supplierColumns.
Supplier supplierAt(const Row& row, int first = 0)
{
    // Filled by position, so the order must match both supplierColumns and the members of
    // Supplier. Suppliers read on their own start at column 0; readReturns passes 10, because ten
    // columns of the return come first.
    return {row.integer(first),           row.text(first + 1),          optionalText(row, first + 2),
            optionalText(row, first + 3), optionalText(row, first + 4), optionalText(row, first + 5),
            optionalText(row, first + 6), row.integer(first + 7),       row.integer(first + 8),
            row.flag(first + 9),          row.dateTime(first + 10)};
}

// Days are stored as the date-time at which they start. Every day written or compared here goes
// through this function, so that two entries for one day hold the same value; dayOf turns it back
// into a date.
QDateTime dayValue(const QDate& day)
{
    return Clock::startOfDay(day);
}

// Drops the time of day. That matters for a drug's expiry date, which may carry one, unlike the
// values written by dayValue.
QDate dayOf(const Row& row, int k)
{
    return row.dateTime(k).date();
}

// An entry as stored: blanks around it dropped, nothing left stored as NULL.
QVariant stored(const std::optional<QString>& text)
{
    const QString trimmed = text.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? QVariant() : QVariant(trimmed);
}

// The finite test is what stops infinity, which would pass the comparison with 0. Zero is
// accepted, so a caller that needs a real amount has to test for that as well.
bool isMoney(double amount)
{
    return std::isfinite(amount) && amount >= 0;
}

// Payments are summed in a subquery, so an invoice stays one row however many payments it has:
// payments of 30 and 20 give one row with 50 in the last column. COALESCE turns the NULL sum of an
// unpaid invoice into 0. The text ends with a blank so that a WHERE or ORDER BY can be appended.
const QString invoiceSelect = QStringLiteral(
    "SELECT i.id, i.supplier_id, s.name, i.delivery_id, i.invoice_number, i.amount, i.invoice_date, "
    "i.due_date, COALESCE((SELECT SUM(p.amount) FROM supplier_payments p WHERE p.invoice_id = i.id), 0) "
    "FROM supplier_invoices i JOIN suppliers s ON s.id = i.supplier_id ");

// Reads the columns of invoiceSelect by position. The delivery is NULL for an invoice entered on
// its own; column 8 is the sum paid so far.
SupplierInvoice invoiceOf(const Row& row)
{
    return {row.integer(0), row.integer(1),
            row.text(2),    row.isNull(3) ? std::nullopt : std::optional(row.integer(3)),
            row.text(4),    row.real(5),
            dayOf(row, 6),  dayOf(row, 7),
            row.real(8)};
}

// Users are joined with LEFT JOIN so that a return stays listed when its creator's row is gone;
// r.created_by is selected too, to have something to show then. The supplier's columns come last
// and start at index 10, the offset readReturns gives to supplierAt.
const QString returnSelect =
    QStringLiteral("SELECT r.id, r.reason, r.status, r.value, r.created_at, u.full_name, r.created_by, "
                   "r.credit_note_number, r.credit_amount, r.credited_at, ") +
    supplierColumns +
    QStringLiteral(
        " FROM supplier_returns r JOIN suppliers s ON s.id = r.supplier_id LEFT JOIN users u ON u.id = "
        "r.created_by ");

// `where` is either empty or a whole WHERE clause on the alias "r", with its values in `args`.
// Returns come newest first, by id, and their lines are attached in a second step.
QList<SupplierReturn> readReturns(Connection& c, const QString& where, const QVariantList& args)
{
    QList<SupplierReturn> returns;
    c.forEachRow(
        returnSelect + where + QStringLiteral(" ORDER BY r.id DESC"), args, nullptr, [&](const Row& row) {
            SupplierReturn r;
            r.id = row.integer(0);
            r.reason = row.text(1);
            r.status = row.text(2);
            r.value = row.real(3);
            r.createdAt = row.dateTime(4);
            // Without a user row the name is NULL and the id stands in for it, as in "User #7".
            r.createdBy = row.isNull(5) ? QStringLiteral("User #%1").arg(row.integer(6)) : row.text(5);
            r.creditNoteNumber = optionalText(row, 7);
            // NULL until a credit note is recorded. A credit of 0 is a valid amount, so it must
            // not be read as "no credit yet".
            r.creditAmount = row.isNull(8) ? std::nullopt : std::optional(row.real(8));
            r.creditedOn = row.isNull(9) ? std::nullopt : std::optional(dayOf(row, 9));
            r.supplier = supplierAt(row, 10);
            returns.append(r);
        });
    // Column 0 of this select is return_id, which ties a line to its return; the line's own values
    // therefore start at column 1.
    attachLines(c, returns,
                QStringLiteral("SELECT return_id, drug_id, drug_name, batch_number, expiry_date, quantity, "
                               "unit_cost FROM supplier_return_lines"),
                QStringLiteral("return_id"), [](SupplierReturn& r, const Row& row) {
                    r.lines.append({row.integer(1), row.text(2), row.text(3), dayOf(row, 4), row.integer(5),
                                    row.real(6)});
                });
    return returns;
}

} // namespace

namespace Buying {

// Pads the id with zeros to five digits and never cuts it: 42 gives "RTS-00042", 123456 gives
// "RTS-123456".
QString returnNumber(qint64 id)
{
    return QStringLiteral("RTS-%1").arg(id, 5, 10, QLatin1Char('0'));
}

// recordPayment accepts exactly these texts and stores the chosen one as it is. Rewording an entry
// leaves earlier payments with the old text.
const QStringList& paymentMethods()
{
    static const QStringList methods{QStringLiteral("Bank transfer"), QStringLiteral("Mobile money"),
                                     QStringLiteral("Cash"), QStringLiteral("Cheque")};
    return methods;
}

const QStringList& returnReasons()
{
    static const QStringList reasons{QStringLiteral("Near expiry"), QStringLiteral("Expired"),
                                     QStringLiteral("Damaged"), QStringLiteral("Recalled"),
                                     QStringLiteral("Wrong item delivered")};
    return reasons;
}

} // namespace Buying

namespace Ops {

// Inactive suppliers are included; a caller that wants only active ones filters on the flag. The
// id settles the order of names that differ only in case.
QList<Supplier> getSuppliers(Connection& c)
{
    QList<Supplier> suppliers;
    c.forEachRow(QStringLiteral("SELECT ") + supplierColumns +
                     QStringLiteral(" FROM suppliers s ORDER BY LOWER(s.name), s.id"),
                 {}, nullptr, [&](const Row& row) { suppliers.append(supplierAt(row)); });
    return suppliers;
}

// Gives std::nullopt when no row has the id, which the writes below use to notice a supplier
// deleted in the meantime.
std::optional<Supplier> getSupplier(Connection& c, qint64 id)
{
    std::optional<Supplier> supplier;
    c.forEachRow(QStringLiteral("SELECT ") + supplierColumns +
                     QStringLiteral(" FROM suppliers s WHERE s.id = ?"),
                 {id}, nullptr, [&](const Row& row) { supplier = supplierAt(row); });
    return supplier;
}

// Id 0 adds a supplier, any other id updates that row; both ways give the supplier's id. All
// checks come before the first write.
qint64 saveSupplier(Connection& c, const Supplier& supplier)
{
    // The trimmed name is used for the length check, the duplicate check and the stored value
    // alike, so blanks around a name cannot make it count as a different one.
    const QString name = supplier.name.trimmed();
    if (name.size() < 2 || name.size() > 200)
        throw DatabaseError(QStringLiteral("Enter the supplier's name (2 to 200 characters)"));
    // The address is optional: a blank one passes here and is stored as NULL.
    const QString email = supplier.email.value_or(QString()).trimmed();
    if (!email.isEmpty() && !email.contains(QLatin1Char('@')))
        throw DatabaseError(QStringLiteral("The e-mail address needs an \"@\""));
    for (const qint64 days : {supplier.paymentTermsDays, supplier.leadTimeDays})
        if (days < 0 || days > 365)
            throw DatabaseError(QStringLiteral("Payment terms and lead time are 0 to 365 days"));
    // Looks for another supplier of the same name, ignoring case, with 0 meaning none. Leaving out
    // the supplier's own id lets an edit keep its name or change only its capitals.
    const qint64 other =
        c.scalar(QStringLiteral(
                     "SELECT COALESCE(MIN(id), 0) FROM suppliers WHERE LOWER(name) = LOWER(?) AND id <> ?"),
                 {name, supplier.id})
            .toLongLong();
    if (other != 0)
        throw DatabaseError(QStringLiteral("There is already a supplier named %1").arg(name));
    // The order serves both statements below: the insert appends created_at as its tenth value,
    // the update appends the id for its WHERE. A new column has to go into the same place in all
    // three.
    const QVariantList values{name,
                              stored(supplier.contactPerson),
                              stored(supplier.phone),
                              stored(supplier.email),
                              stored(supplier.address),
                              stored(supplier.tin),
                              supplier.paymentTermsDays,
                              supplier.leadTimeDays,
                              supplier.isActive};
    if (supplier.id == 0)
        return c
            .scalar(QStringLiteral(
                        "INSERT INTO suppliers (name, contact_person, phone, email, address, tin, "
                        "payment_terms_days, lead_time_days, is_active, created_at) VALUES (?, ?, ?, ?, ?, "
                        "?, ?, ?, ?, ?) RETURNING id"),
                    values + QVariantList{Clock::now()})
            .toLongLong();
    // Has to be read before the update, since the old name is needed afterwards to tell whether
    // the supplier was renamed.
    const std::optional<Supplier> before = getSupplier(c, supplier.id);
    if (!before)
        throw DatabaseError(QStringLiteral("This supplier was deleted meanwhile"));
    c.execute(QStringLiteral(
                  "UPDATE suppliers SET name = ?, contact_person = ?, phone = ?, email = ?, address = ?, "
                  "tin = ?, payment_terms_days = ?, lead_time_days = ?, is_active = ? WHERE id = ?"),
              values + QVariantList{supplier.id});
    // Each drug row holds a copy of its supplier's name beside the id, so a rename must be carried
    // over to the copies. With the name unchanged the drugs, and their updated_at, are left alone.
    if (before->name != name)
        c.execute(QStringLiteral("UPDATE drugs SET supplier = ?, updated_at = ? WHERE supplier_id = ?"),
                  {name, Clock::now(), supplier.id});
    return supplier.id;
}

void linkSuppliers(Connection& c)
{
    for (const QString& statement : BuyingTables::linkStatements())
        c.execute(statement);
}

// Writes the id and the copied name together. Setting only one would leave the drug showing one
// supplier while being linked to another.
void setDrugSupplier(Connection& c, qint64 drugId, qint64 supplierId)
{
    const std::optional<Supplier> supplier = getSupplier(c, supplierId);
    if (!supplier)
        throw DatabaseError(QStringLiteral("This supplier was deleted meanwhile"));
    c.execute(QStringLiteral("UPDATE drugs SET supplier_id = ?, supplier = ?, updated_at = ? WHERE id = ?"),
              {supplierId, supplier->name, Clock::now(), drugId});
}

// Maps drug id to supplier id. Drugs without a supplier have no entry, so test with contains() or
// expect the hash's default of 0.
QHash<qint64, qint64> drugSupplierIds(Connection& c)
{
    QHash<qint64, qint64> ids;
    c.forEachRow(QStringLiteral("SELECT id, supplier_id FROM drugs WHERE supplier_id IS NOT NULL"), {},
                 nullptr, [&](const Row& row) { ids.insert(row.integer(0), row.integer(1)); });
    return ids;
}

// Records an invoice and gives its id. `deliveryId` is std::nullopt for an invoice that came
// without a delivery and is then stored as NULL. An amount of 0 is accepted.
qint64 addInvoice(Connection& c, qint64 supplierId, std::optional<qint64> deliveryId,
                  const InvoiceEntry& invoice)
{
    const QString number = invoice.invoiceNumber.trimmed();
    if (number.isEmpty())
        throw DatabaseError(QStringLiteral("Enter the invoice number"));
    if (!isMoney(invoice.amount))
        throw DatabaseError(QStringLiteral("The invoice amount must be 0 or more"));
    // Validity is tested before the two days are compared. A due date equal to the invoice date
    // passes, as for payment on receipt.
    if (!invoice.invoiceDate.isValid() || !invoice.dueDate.isValid() || invoice.dueDate < invoice.invoiceDate)
        throw DatabaseError(QStringLiteral("The due date cannot be before the invoice date"));
    const std::optional<Supplier> supplier = getSupplier(c, supplierId);
    if (!supplier)
        throw DatabaseError(QStringLiteral("Choose the supplier of the invoice"));
    // Numbers need to be unique per supplier only, ignoring case: "inv-7" is refused after "INV-7"
    // of the same supplier, but another supplier may use it.
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM supplier_invoices WHERE supplier_id = ? AND "
                                "LOWER(invoice_number) = LOWER(?)"),
                 {supplierId, number})
            .toLongLong() > 0)
        throw DatabaseError(
            QStringLiteral("Invoice %1 of %2 is already recorded").arg(number, supplier->name));
    return c
        .scalar(
            QStringLiteral("INSERT INTO supplier_invoices (supplier_id, delivery_id, invoice_number, amount, "
                           "invoice_date, due_date) VALUES (?, ?, ?, ?, ?, ?) RETURNING id"),
            {supplierId, deliveryId ? QVariant(*deliveryId) : QVariant(), number, invoice.amount,
             dayValue(invoice.invoiceDate), dayValue(invoice.dueDate)})
        .toLongLong();
}

// Lists the invoices that fall due first at the top, overdue ones included; the id keeps those of
// one day in a fixed order.
QList<SupplierInvoice> getInvoices(Connection& c, bool outstandingOnly)
{
    QList<SupplierInvoice> invoices;
    c.forEachRow(invoiceSelect + QStringLiteral("ORDER BY i.due_date, i.id"), {}, nullptr,
                 [&](const Row& row) {
                     const SupplierInvoice invoice = invoiceOf(row);
                     // Sums of doubles can leave a tiny remainder on a settled invoice. A balance
                     // of 0.004 counts as paid, one of 0.01 is still outstanding.
                     if (!outstandingOnly || invoice.balance() >= cent)
                         invoices.append(invoice);
                 });
    return invoices;
}

// Books one payment, in part or in full, against an invoice. The invoice itself is not changed:
// what is paid is summed from the payments each time invoiceSelect runs.
qint64 recordPayment(Connection& c, const PaymentEntry& payment, qint64 userId)
{
    // Read again here instead of trusting a figure from the caller, so that payments stored since
    // the screen was filled count towards the balance.
    std::optional<SupplierInvoice> invoice;
    c.forEachRow(invoiceSelect + QStringLiteral("WHERE i.id = ?"), {payment.invoiceId}, nullptr,
                 [&](const Row& row) { invoice = invoiceOf(row); });
    if (!invoice)
        throw DatabaseError(QStringLiteral("This invoice was deleted meanwhile"));
    // Both tests are needed: isMoney lets 0 through, and NaN would pass the comparison with cent,
    // because every comparison with NaN is false.
    if (!isMoney(payment.amount) || payment.amount < cent)
        throw DatabaseError(QStringLiteral("Enter the amount paid"));
    // The tolerance lets an invoice be paid off exactly: if rounding leaves a balance of
    // 9.9999999, a payment of 10.00 must still go through. With 10.00 owed, 10.01 is refused.
    if (payment.amount > invoice->balance() + cent)
        throw DatabaseError(QStringLiteral("Only %1 is owed on invoice %2")
                                .arg(Fmt::money(invoice->balance()), invoice->invoiceNumber));
    // Today is allowed, and so is any earlier day, so a payment can be entered late.
    if (!payment.paidOn.isValid() || payment.paidOn > Clock::today())
        throw DatabaseError(QStringLiteral("The payment's day cannot be in the future"));
    if (!Buying::paymentMethods().contains(payment.method))
        throw DatabaseError(QStringLiteral("Choose how the supplier was paid"));
    return c
        .scalar(
            QStringLiteral("INSERT INTO supplier_payments (invoice_id, amount, paid_at, method, reference, "
                           "user_id) VALUES (?, ?, ?, ?, ?, ?) RETURNING id"),
            {payment.invoiceId, payment.amount, dayValue(payment.paidOn), payment.method,
             stored(payment.reference), userId})
        .toLongLong();
}

// Batches still in stock that expire on or before `lastDay`, soonest first. There is no lower
// bound, so batches that have already expired are listed too. For a last day of 31 March the query
// compares with the start of 1 April.
QList<NearExpiryBatch> getNearExpiry(Connection& c, const QDate& lastDay)
{
    QList<NearExpiryBatch> batches;
    // The whole last day counts: a batch expiring at 10:00 on it is within the bound.
    c.forEachRow(
        QStringLiteral(
            "SELECT id, name, batch_number, expiry_date, quantity, buying_price, supplier_id, "
            "supplier FROM drugs WHERE quantity > 0 AND expiry_date < ? ORDER BY expiry_date, name, id"),
        {dayValue(lastDay.addDays(1))}, nullptr, [&](const Row& row) {
            batches.append({row.integer(0), row.text(1), row.text(2), dayOf(row, 3), row.integer(4),
                            row.real(5), row.isNull(6) ? std::nullopt : std::optional(row.integer(6)),
                            row.text(7)});
        });
    return batches;
}

// Takes the goods out of stock and records the return with its lines, then gives it back as
// stored. A line is checked only when its turn comes, after the header and earlier lines were
// written, so this must run inside a transaction for a refusal to leave nothing behind.
SupplierReturn createSupplierReturn(Connection& c, const ReturnDraft& draft, qint64 userId)
{
    if (!getSupplier(c, draft.supplierId))
        throw DatabaseError(QStringLiteral("Choose the supplier the goods go back to"));
    if (draft.reason.trimmed().isEmpty())
        throw DatabaseError(QStringLiteral("Choose the reason for the return"));
    if (draft.lines.isEmpty())
        throw DatabaseError(QStringLiteral("Choose at least one batch to return"));
    // The header goes in first, with value 0, because its id is needed for the lines and for the
    // return number in the stock movements. The real value follows once the lines are summed.
    const qint64 id = c.scalar(QStringLiteral("INSERT INTO supplier_returns (supplier_id, reason, value, "
                                              "created_by, created_at) VALUES (?, ?, 0, ?, ?) RETURNING id"),
                               {draft.supplierId, draft.reason.trimmed(), userId, Clock::now()})
                          .toLongLong();
    const QString reason = StockRules::Reason::returnToSupplier(Buying::returnNumber(id));
    double value = 0;
    for (qsizetype i = 0; i < draft.lines.size(); ++i) {
        const ReturnLineEntry& line = draft.lines[i];
        const QString at = QStringLiteral("Line %1: ").arg(i + 1);
        // Read anew for each line, so a batch listed twice is checked against what the earlier
        // line left. With 10 in stock and two lines of 6, the second finds 4 and is refused.
        const std::optional<Drug> drug = getDrugById(c, line.drugId);
        if (!drug)
            throw DatabaseError(at + QStringLiteral("the batch was deleted meanwhile"));
        if (line.quantity <= 0)
            throw DatabaseError(at + QStringLiteral("the quantity must be more than 0"));
        if (line.quantity > drug->quantity)
            throw DatabaseError(at + QStringLiteral("only %1 units of %2 (batch %3) are in stock")
                                         .arg(drug->quantity)
                                         .arg(drug->name, drug->batchNumber));
        // changeStock takes the new stock, not the amount removed: returning 4 of 10 passes 6.
        changeStock(c, *drug, drug->quantity - line.quantity, StockRules::MovementType::out, reason, userId);
        // Name, batch number, expiry and cost are copied into the line, so the return keeps
        // showing what was sent back even if the batch is edited afterwards.
        c.execute(
            QStringLiteral("INSERT INTO supplier_return_lines (return_id, drug_id, drug_name, batch_number, "
                           "expiry_date, quantity, unit_cost) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {id, drug->id, drug->name, drug->batchNumber, drug->expiryDate, line.quantity,
             drug->buyingPrice});
        // Valued at the buying price, the same figure stored as the line's unit cost: 12 units at
        // 2.50 add 30.00.
        value += double(line.quantity) * drug->buyingPrice;
    }
    c.execute(QStringLiteral("UPDATE supplier_returns SET value = ? WHERE id = ?"), {value, id});
    // Read back so that the caller gets the lines, the creator's name and the supplier as a later
    // listing would show them. The row is there to dereference: it was inserted above on this
    // connection, for a supplier that was found.
    return *getSupplierReturn(c, id);
}

QList<SupplierReturn> getSupplierReturns(Connection& c)
{
    return readReturns(c, {}, {});
}

std::optional<SupplierReturn> getSupplierReturn(Connection& c, qint64 id)
{
    const QList<SupplierReturn> found = readReturns(c, QStringLiteral("WHERE r.id = ?"), {id});
    return found.isEmpty() ? std::nullopt : std::optional(found.first());
}

// Closes a return with the supplier's credit note. Stock is not touched, as the goods left when
// the return was created.
void recordCredit(Connection& c, const CreditEntry& credit)
{
    const std::optional<SupplierReturn> found = getSupplierReturn(c, credit.returnId);
    if (!found)
        throw DatabaseError(QStringLiteral("This return was deleted meanwhile"));
    // A return takes one credit note; a second would overwrite the number and amount of the first.
    if (found->status == BuyingTables::ReturnStatus::credited)
        throw DatabaseError(
            QStringLiteral("The credit note of %1 is already recorded").arg(Buying::returnNumber(found->id)));
    if (credit.creditNoteNumber.trimmed().isEmpty())
        throw DatabaseError(QStringLiteral("Enter the credit note's number"));
    if (!isMoney(credit.amount))
        throw DatabaseError(QStringLiteral("The credit amount must be 0 or more"));
    if (!credit.creditedOn.isValid() || credit.creditedOn > Clock::today())
        throw DatabaseError(QStringLiteral("The credit note's day cannot be in the future"));
    // Status and credit fields change in one statement, so a return marked credited has its
    // number, amount and day. The amount goes beside the return's value without replacing it,
    // since a supplier may credit a different sum.
    c.execute(
        QStringLiteral("UPDATE supplier_returns SET status = ?, credit_note_number = ?, credit_amount = ?, "
                       "credited_at = ? WHERE id = ?"),
        {BuyingTables::ReturnStatus::credited, credit.creditNoteNumber.trimmed(), credit.amount,
         dayValue(credit.creditedOn), credit.returnId});
}

} // namespace Ops

LiveQuery<Supplier> watchSuppliers(AppDatabase& database)
{
    return LiveQuery<Supplier>(database.liveQueries(), QStringLiteral("buying:suppliers"), {}, {"suppliers"},
                               [](Connection& c) { return Ops::getSuppliers(c); });
}

// The lambda copies the supplier, because it may run after the caller's object is gone. The
// transaction keeps a rename and the update of the drugs' copied names together.
QFuture<qint64> saveSupplier(AppDatabase& database, const Supplier& supplier)
{
    return database.transaction([=](Connection& c) { return Ops::saveSupplier(c, supplier); });
}

// The payments table is named because a payment changes an invoice's balance without touching the
// invoice row, and suppliers because the list shows their names. `outstandingOnly` is passed as an
// argument too, which tells the two forms of the list apart.
LiveQuery<SupplierInvoice> watchInvoices(AppDatabase& database, bool outstandingOnly)
{
    return LiveQuery<SupplierInvoice>(database.liveQueries(), QStringLiteral("buying:invoices"),
                                      {outstandingOnly},
                                      {"supplier_invoices", "supplier_payments", "suppliers"},
                                      [=](Connection& c) { return Ops::getInvoices(c, outstandingOnly); });
}

// For an invoice entered on its own, hence no delivery id.
QFuture<qint64> addInvoice(AppDatabase& database, qint64 supplierId, const InvoiceEntry& invoice)
{
    return database.transaction(
        [=](Connection& c) { return Ops::addInvoice(c, supplierId, std::nullopt, invoice); });
}

// Reading the balance and inserting the payment share one transaction, so the check and the write
// belong to the same step.
QFuture<qint64> recordPayment(AppDatabase& database, const PaymentEntry& payment, qint64 userId)
{
    return database.transaction([=](Connection& c) { return Ops::recordPayment(c, payment, userId); });
}

// The last day is worked out once, at the call, and kept for later runs of the query: 30 days from
// 1 March gives 31 March. It is also the query's argument, so lists with different bounds stay
// distinct.
LiveQuery<NearExpiryBatch> watchNearExpiry(AppDatabase& database, int days)
{
    const QDate lastDay = Clock::today().addDays(days);
    return LiveQuery<NearExpiryBatch>(database.liveQueries(), QStringLiteral("buying:nearExpiry"),
                                      {dayValue(lastDay)}, {"drugs"},
                                      [=](Connection& c) { return Ops::getNearExpiry(c, lastDay); });
}

QFuture<SupplierReturn> createSupplierReturn(AppDatabase& database, const ReturnDraft& draft, qint64 userId)
{
    return database.transaction([=](Connection& c) { return Ops::createSupplierReturn(c, draft, userId); });
}

// Users and suppliers are named as well, since a listed return shows its creator's name and its
// supplier's details.
LiveQuery<SupplierReturn> watchSupplierReturns(AppDatabase& database)
{
    return LiveQuery<SupplierReturn>(database.liveQueries(), QStringLiteral("buying:returns"), {},
                                     {"supplier_returns", "supplier_return_lines", "suppliers", "users"},
                                     [](Connection& c) { return Ops::getSupplierReturns(c); });
}

QFuture<void> recordCredit(AppDatabase& database, const CreditEntry& credit)
{
    return database.transaction([=](Connection& c) { Ops::recordCredit(c, credit); });
}
