#pragma once

#include "database/connection.h"
#include "database/records.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>
#include <optional>

// The two registers: the classified drugs book (drug_register) and the prescription register.
// Both are append-only: nothing here updates or deletes an entry; a void or a return adds an entry
// that reverses the supply.
//
// The book keeps one page per register drug (the drug's name: all its batches that carry the
// register flag) with a running balance. Every change of such a batch's stock writes its entry in
// the same transaction as the stock movement (Ops::recordMovement), and so do the changes that
// move stock onto or off a page without a movement: the flag set or cleared, the batch renamed or
// deleted. The balance is the page's previous balance plus the entry's quantity, and is checked
// against the stock (Ops::registerBalances).

namespace DrugRegister {

// What an entry says besides its movement.
struct Context {
    std::optional<qint64> saleId;
    std::optional<qint64> prescriptionId;
    std::optional<QString> patientName;
    std::optional<qint64> userId; // who answers for the entry; the movement's user when none
    bool reversesSupply = false;  // the units of the sale's supply come back (a void or a return)
};

// A batch as the book sees it.
struct Batch {
    qint64 id = 0;
    QString name;
    QString batchNumber;
    bool registerDrug = false;
    qint64 quantity = 0;
};

} // namespace DrugRegister

struct DrugRegisterEntry {
    qint64 id = 0;
    QDateTime entryDate;
    QString drugName;
    qint64 drugId = 0;
    QString batchNumber;
    qint64 quantity = 0; // received when positive, issued when negative
    qint64 balance = 0;
    QString particulars;
    std::optional<qint64> saleId;
    std::optional<qint64> prescriptionId;
    std::optional<QString> patientName;
    qint64 userId = 0;
    std::optional<qint64> reversesId;
    // Read with the entry:
    QString userName;
    QString prescriber; // "Dr A. Okot (UMDPC 1234)"; empty without a prescription
    QString prescriptionNumber;

    bool operator==(const DrugRegisterEntry&) const = default;
};

struct DrugRegisterPage {
    QString drugName;
    qint64 openingBalance = 0; // the balance before the period
    QList<DrugRegisterEntry> entries;
    qint64 closingBalance = 0;
};

struct PrescriptionRegisterEntry {
    qint64 id = 0;
    QDateTime entryDate;
    qint64 prescriptionId = 0;
    qint64 saleId = 0;
    QString receiptNumber;
    QString drugName;
    QString strength;
    QString doseForm;
    QString legalClass;
    qint64 quantity = 0; // negative: a reversal
    QString directions;
    QString patientName;
    QString prescriberName;
    QString prescriberRegistration;
    QString facility;
    std::optional<QDate> dateWritten;
    QString prescriptionNumber;
    QString overrideReason;
    QString userName; // the pharmacist who approved the supply (or the reversal)
    std::optional<qint64> reversesId;

    bool operator==(const PrescriptionRegisterEntry&) const = default;
};

// A register drug's page against its stock.
struct RegisterBalance {
    QString drugName;
    qint64 book = 0;  // the page's last balance
    qint64 stock = 0; // the stock of the drug's register batches
    bool agrees() const { return book == stock; }
    bool operator==(const RegisterBalance&) const = default;
};

namespace Ops {

// Writes the movement and, for a batch of a register drug, its entry in the book. Every change of
// a drug's quantity writes its movement through here. Gives the stored movement.
StockMovement recordMovement(Connection& c, const StockMovementsCompanion& movement,
                             const DrugRegister::Context& context = {});

DrugRegister::Batch registerBatch(Connection& c, qint64 drugId);
// The entries an edit of the batch owes the book besides its movement: its stock taken off the
// page it was on and put on the page it is on now, when the edit set or cleared the flag or
// renamed the batch. Call after the row is updated and before the quantity's movement.
void noteBatchEdit(Connection& c, const DrugRegister::Batch& before, const DrugRegister::Batch& after,
                   qint64 userId);
// The stock of a deleted register batch leaves its page.
void noteBatchDeleted(Connection& c, const DrugRegister::Batch& before, qint64 userId);

// The prescription register's reversal of every supply of the sale not reversed yet, by the user.
void reverseSupplies(Connection& c, qint64 saleId, qint64 userId, const QDateTime& now);

// ---- reading the registers ----
// The pages of the book: every drug name that has entries or a register batch, in order.
QStringList registerDrugNames(Connection& c);
// A page of the book over [from, to] (both included).
DrugRegisterPage drugRegisterPage(Connection& c, const QString& drugName, const QDateTime& from,
                                  const QDateTime& to);
// The prescription register over [from, to]; only the drug's entries when a name is given.
QList<PrescriptionRegisterEntry> prescriptionRegister(Connection& c, const QDateTime& from,
                                                      const QDateTime& to, const QString& drugName = {});
// Every page's last balance against its stock.
QList<RegisterBalance> registerBalances(Connection& c);

} // namespace Ops

class AppDatabase;

// What the registers screen shows: the pages of the book, or the prescription register, of a
// period, and every page's balance against the stock.
struct RegisterRead {
    QList<DrugRegisterPage> pages;                  // the book: the drug's page, or every page
    QList<PrescriptionRegisterEntry> prescriptions; // the prescription register
    QList<RegisterBalance> balances;
};
// The drug's page (every page when the name is empty) and the prescription register over [from, to].
QFuture<RegisterRead> readRegisters(AppDatabase& database, const QString& drugName, const QDateTime& from,
                                    const QDateTime& to);
QFuture<QStringList> registerDrugNames(AppDatabase& database);
