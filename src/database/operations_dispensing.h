#pragma once

#include "database/connection.h"
#include "database/database_error.h"
#include "database/dispensing_records.h"

#include <QDate>
#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

class AppDatabase;
struct SaleDraft;
struct Sale;

// A supply of a prescription-only drug that lacks what the law asks for (the prescription or the
// pharmacist's override, the patient, the directions, the pharmacist's approval); nothing was stored.
class PrescriptionRequired final : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// A batch with what its class says of it.
struct ClassedDrug {
    Drug drug;
    bool prescriptionOnly = false; // its legal class is one marked prescription only

    bool operator==(const ClassedDrug&) const = default;
};

// One line sold to a patient, with what was dispensed against what: a patient's history, and the
// labels of a sale.
struct DispensedLine {
    qint64 saleId = 0;
    QString receiptNumber;
    QDateTime saleDate;
    bool voided = false;
    qint64 saleItemId = 0;
    qint64 drugId = 0;
    QString drugName;
    QString batchNumber;
    qint64 quantity = 0;
    QString unit;
    QString strength;
    QString doseForm;
    QString labelWarning;
    QString directionsTyped;
    QString directions; // empty: none were given
    QString patientName;
    std::optional<qint64> prescriptionId;
    QString prescriber;         // "Dr A. Okot (UMDPC 1234), Mulago Hospital"; empty: none
    QString prescriptionNumber; // as written on the prescription
    QString overrideReason;     // supplied without a prescription, for this reason
    QString cashierName;
    QString approverName; // the pharmacist who approved the supply; empty: none needed

    bool operator==(const DispensedLine&) const = default;
};

// The prescription-only lines of a sale, as recordSale finds them.
struct Supply {
    QList<std::optional<ClassedDrug>> facts; // per line; none for a drug deleted since
    QList<qsizetype> prescriptionLines;
    QString patientName;
    bool needsPrescription() const { return !prescriptionLines.isEmpty(); }
};

namespace Ops {

// ---- the lists the pharmacy keeps ----
QList<LegalClass> getLegalClasses(Connection& c);
// The list as the settings screen saves it, in its order: rows with an id are kept (a renamed one
// renames the class of every drug that has it), rows without one are added, rows left out are
// deleted. Refuses an empty list, a blank or repeated name, and leaving out a class a drug has.
void saveLegalClasses(Connection& c, const QList<LegalClass>& classes);
QList<ShorthandEntry> getShorthand(Connection& c);
// The same for the shorthand: codes compared as Directions::normalisedCode does, none repeated.
void saveShorthand(Connection& c, const QList<ShorthandEntry>& entries);

// ---- patients ----
// Refuses a blank name, a phone without enough digits, a birth date in the future. Gives the row.
Patient addPatient(Connection& c, const PatientEntry& entry);
Patient updatePatient(Connection& c, qint64 id, const PatientEntry& entry);
std::optional<Patient> getPatient(Connection& c, qint64 id);
// The patients whose name contains the text (any case) or whose phone contains its digits, by
// name; at most `limit`. None for a text under two characters.
QList<Patient> findPatients(Connection& c, const QString& text, int limit = 20);

// ---- the sale ----
std::optional<ClassedDrug> classedDrug(Connection& c, qint64 drugId);
// A new batch of a drug takes the drug's class, register flag, strength, form, warning and notes.
void copyDispensingFacts(Connection& c, qint64 fromDrugId, qint64 toDrugId);
// Checks what the sale's prescription-only lines need (recordSale calls it first). Throws
// PrescriptionRequired.
Supply checkSupply(Connection& c, const SaleDraft& draft, const QDate& today);
// The prescription of the sale when it needs one (a new row, or the one a return keeps), before
// its lines are stored; none when it needs none.
std::optional<qint64> recordPrescription(Connection& c, const Sale& sale, const SaleDraft& draft,
                                         const Supply& supply, const QDateTime& now);
// The lines' directions and the prescription register's supplies, once the lines are stored.
void recordDispensing(Connection& c, const Sale& sale, const QList<qint64>& itemIds, const SaleDraft& draft,
                      const Supply& supply, std::optional<qint64> prescriptionId, const QDateTime& now);

// ---- what was dispensed ----
// The lines of the sale that carry directions, in the order they were sold: its labels.
QList<DispensedLine> labelLinesOfSale(Connection& c, qint64 saleId);
// Every line sold to the patient, newest sale first.
QList<DispensedLine> patientHistory(Connection& c, qint64 patientId);

} // namespace Ops

// The same as jobs on the worker (writes as one transaction each).
QFuture<QList<LegalClass>> getLegalClasses(AppDatabase& database);
QFuture<void> saveLegalClasses(AppDatabase& database, const QList<LegalClass>& classes);
QFuture<QList<ShorthandEntry>> getShorthand(AppDatabase& database);
// The lists the pharmacy keeps for dispensing, and the settings of its labels (by key, e.g. the
// label paper and the label printer), read or saved all together; saved as one transaction.
struct DispensingLists {
    QList<LegalClass> classes;
    QList<ShorthandEntry> shorthand;
    QHash<QString, QString> settings;
};
QFuture<DispensingLists> readDispensingLists(AppDatabase& database, const QStringList& settingKeys);
QFuture<void> saveDispensingLists(AppDatabase& database, const DispensingLists& lists);
QFuture<void> saveShorthand(AppDatabase& database, const QList<ShorthandEntry>& entries);
QFuture<Patient> addPatient(AppDatabase& database, const PatientEntry& entry);
QFuture<Patient> updatePatient(AppDatabase& database, qint64 id, const PatientEntry& entry);
QFuture<QList<Patient>> findPatients(AppDatabase& database, const QString& text);
QFuture<QList<DispensedLine>> labelLinesOfSale(AppDatabase& database, qint64 saleId);
QFuture<QList<DispensedLine>> patientHistory(AppDatabase& database, qint64 patientId);
