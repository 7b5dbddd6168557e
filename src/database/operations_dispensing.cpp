/*
 * Keeps the pharmacy's dispensing data: legal classes, shorthand for directions, patients, and the
 * record of what was supplied to whom. For a sale, checkSupply looks up the facts of each line and
 * refuses what may not be supplied. Its result then goes to recordPrescription, and the
 * prescription id from there goes to recordDispensing, which writes the dispensed lines and the
 * register. The functions in Ops work on an open connection and throw when input is refused. Those
 * at the end wrap them for the application, with reads in a plain run and writes in a transaction,
 * so a refusal halfway through undoes the earlier steps.
 */
#include "database/operations_dispensing.h"

#include "database/app_database.h"
#include "database/dispensing_schema.h"
#include "database/operations.h"
#include "database/operations_sales.h"
#include "util/clock.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// Blank text becomes no value, so an empty field is not stored as an empty string.
std::optional<QString> textOrNone(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

std::optional<QDateTime> midnightOf(const std::optional<QDate>& day)
{
    return day ? std::optional(day->startOfDay()) : std::nullopt;
}

void checkPatient(const PatientEntry& entry, const QDate& today)
{
    // Lengths are measured on trimmed text, because that is what patientRow stores.
    const QString name = entry.fullName.trimmed();
    if (name.size() < 2)
        throw DatabaseError(QStringLiteral("Enter the patient's name"));
    if (name.size() > 100)
        throw DatabaseError(QStringLiteral("The patient's name is longer than 100 characters"));
    const QString phone = entry.phone.trimmed();
    // The phone may be left out. If given, its digits are counted apart from the punctuation:
    // "0772 123456" has ten and passes, while "12-34" has allowed characters but too few digits.
    if (!phone.isEmpty()) {
        static const QRegularExpression allowed(QStringLiteral("^\\+?[0-9 ()-]+$"));
        const qsizetype digits = phone.count(QRegularExpression(QStringLiteral("[0-9]")));
        if (!allowed.match(phone).hasMatch() || digits < 9 || phone.size() > 20)
            throw DatabaseError(QStringLiteral("Enter the phone number in digits, e.g. 0772 123456"));
    }
    // The lower limit compares years only: in 2024 any date in 1894 passes and any in 1893 is
    // refused.
    if (entry.dateOfBirth && (*entry.dateOfBirth > today || entry.dateOfBirth->year() < today.year() - 130))
        throw DatabaseError(
            QStringLiteral("The date of birth cannot be in the future or over 130 years ago"));
    if (entry.allergies.trimmed().size() > 500 || entry.notes.trimmed().size() > 2000 ||
        entry.sex.trimmed().size() > 20)
        throw DatabaseError(QStringLiteral("The allergies or the notes are too long"));
}

PatientsCompanion patientRow(const PatientEntry& entry, const QDateTime& now)
{
    // Shared by adding and updating. The creation time is left unset here, and only addPatient
    // fills it in.
    PatientsCompanion row;
    row.fullName = entry.fullName.trimmed();
    row.phone = textOrNone(entry.phone);
    row.dateOfBirth = midnightOf(entry.dateOfBirth);
    // Without a date of birth there is nothing to estimate, so the mark is dropped.
    row.birthDateEstimated = entry.dateOfBirth && entry.birthDateEstimated;
    row.sex = textOrNone(entry.sex);
    row.allergies = textOrNone(entry.allergies);
    row.notes = textOrNone(entry.notes);
    row.updatedAt = now;
    return row;
}

QString prescriberText(const QString& name, const QString& registration, const QString& facility)
{
    // Empty parts leave out their punctuation too: a name, "123" and "Clinic" give "Name (123),
    // Clinic", and a facility alone gives just "Clinic".
    QString text = name;
    if (!registration.isEmpty())
        text += QStringLiteral(" (") + registration + QLatin1Char(')');
    if (!facility.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(", ")) + facility;
    return text;
}

// The dispensed lines of a query that selects them as dispensedColumns lists them.
const QString dispensedColumns = QStringLiteral(
    "s.id, s.receipt_number, s.sale_date, s.is_cancelled, i.id, i.drug_id, i.drug_name, i.batch_number, "
    "i.quantity, COALESCE(d.unit, ''), COALESCE(d.strength, ''), COALESCE(d.dose_form, ''), "
    "COALESCE(d.label_warning, ''), COALESCE(x.directions_typed, ''), COALESCE(x.directions, ''), "
    "COALESCE(pt.full_name, s.customer_name, ''), x.prescription_id, COALESCE(p.prescriber_name, ''), "
    "COALESCE(p.prescriber_registration, ''), COALESCE(p.facility, ''), COALESCE(p.prescription_number, ''), "
    "COALESCE(p.override_reason, ''), COALESCE(cu.full_name, ''), COALESCE(au.full_name, '') "
    "FROM sales s JOIN sale_items i ON i.sale_id = s.id LEFT JOIN drugs d ON d.id = i.drug_id "
    "LEFT JOIN dispensings x ON x.sale_item_id = i.id LEFT JOIN prescriptions p ON p.id = x.prescription_id "
    "LEFT JOIN patients pt ON pt.id = s.patient_id LEFT JOIN users cu ON cu.id = s.cashier_id "
    "LEFT JOIN users au ON au.id = p.approved_by");

DispensedLine dispensedLineOf(const Row& row)
{
    // The numbers are positions in dispensedColumns. A column added there in the middle shifts all
    // that follow, so both must change together. The left joins keep a line in the result when its
    // drug, patient or user is gone, with empty text in place of the missing facts.
    DispensedLine l;
    l.saleId = row.integer(0);
    l.receiptNumber = row.text(1);
    l.saleDate = row.dateTime(2);
    l.voided = row.flag(3);
    l.saleItemId = row.integer(4);
    l.drugId = row.integer(5);
    l.drugName = row.text(6);
    l.batchNumber = row.text(7);
    l.quantity = row.integer(8);
    l.unit = row.text(9);
    l.strength = row.text(10);
    l.doseForm = row.text(11);
    l.labelWarning = row.text(12);
    l.directionsTyped = row.text(13);
    l.directions = row.text(14);
    l.patientName = row.text(15);
    // The only joined column read without a default, because its absence has a meaning: the line
    // was not supplied on a prescription.
    if (!row.isNull(16))
        l.prescriptionId = row.integer(16);
    l.prescriber = prescriberText(row.text(17), row.text(18), row.text(19));
    l.prescriptionNumber = row.text(20);
    l.overrideReason = row.text(21);
    l.cashierName = row.text(22);
    l.approverName = row.text(23);
    return l;
}

const LineDirections* directionsOf(const SaleDraft& draft, qsizetype line)
{
    // Directions whose expanded text is blank count as none. The pointer leads into the draft, so
    // it is valid only while the draft lives unchanged.
    for (const LineDirections& d : draft.dispensing.directions)
        if (d.line == line && !d.expanded.trimmed().isEmpty())
            return &d;
    return nullptr;
}

} // namespace

namespace Ops {

QList<LegalClass> getLegalClasses(Connection& c)
{
    return c.select<LegalClass>(QStringLiteral("SELECT * FROM legal_classes ORDER BY position, id"));
}

// Makes the stored classes equal to the given list: classes missing from it are deleted, known ids
// are updated and the rest are inserted. The order of the list becomes the order of display.
void saveLegalClasses(Connection& c, const QList<LegalClass>& classes)
{
    if (classes.isEmpty())
        throw DatabaseError(QStringLiteral("Keep at least one legal class"));
    // The whole list is checked before the first write. Names are compared in lower case, so
    // "Class A" and "class a" clash.
    QSet<QString> names;
    for (const LegalClass& legalClass : classes) {
        const QString name = legalClass.name.trimmed();
        if (name.size() < 2 || name.size() > 60)
            throw DatabaseError(QStringLiteral("A class's name has 2 to 60 characters"));
        if (names.contains(name.toLower()))
            throw DatabaseError(QStringLiteral("The class %1 is listed twice").arg(name));
        names.insert(name.toLower());
    }
    const QList<LegalClass> stored = getLegalClasses(c);
    for (const LegalClass& old : stored) {
        const auto kept = std::find_if(classes.begin(), classes.end(), [&old](const LegalClass& candidate) {
            return candidate.id == old.id;
        });
        if (kept == classes.end()) {
            // Drugs refer to their class by its name, not its id, so a class still in use cannot
            // go without leaving them with an unknown one.
            const qint64 holders =
                c.scalar(QStringLiteral("SELECT COUNT(*) FROM drugs WHERE legal_class = ?"), {old.name})
                    .toLongLong();
            // Classes earlier in the loop may already be deleted or renamed at this point, so the
            // caller needs a transaction to undo them.
            if (holders > 0)
                throw DatabaseError(QStringLiteral("%1 of the class %2: give %3 another class first")
                                        .arg(holders == 1 ? QStringLiteral("1 drug is")
                                                          : QStringLiteral("%1 drugs are").arg(holders),
                                             old.name,
                                             holders == 1 ? QStringLiteral("it") : QStringLiteral("them")));
            c.execute(QStringLiteral("DELETE FROM legal_classes WHERE id = ?"), {old.id});
        } else if (kept->name.trimmed() != old.name) {
            // Carries the new name over to the drugs that hold the old one. Without this they
            // would match no class and no longer count as prescription-only.
            c.execute(QStringLiteral("UPDATE drugs SET legal_class = ? WHERE legal_class = ?"),
                      {kept->name.trimmed(), old.name});
        }
    }
    // Positions are numbered anew from 1 at every save, so deleted classes leave no gaps.
    qint64 position = 0;
    for (const LegalClass& legalClass : classes) {
        ++position;
        const QVariantList values{legalClass.name.trimmed(), legalClass.prescriptionOnly ? 1 : 0, position};
        // An id above 0 marks a class that is already stored; a class added in the list has none
        // yet.
        if (legalClass.id > 0)
            c.execute(
                QStringLiteral("UPDATE legal_classes SET name = ?, prescription_only = ?, position = ? WHERE "
                               "id = ?"),
                values + QVariantList{legalClass.id});
        else
            c.execute(QStringLiteral(
                          "INSERT INTO legal_classes (name, prescription_only, position) VALUES (?, ?, ?)"),
                      values);
    }
}

QList<ShorthandEntry> getShorthand(Connection& c)
{
    return c.select<ShorthandEntry>(QStringLiteral("SELECT * FROM direction_shorthand ORDER BY id"));
}

// Works like saveLegalClasses, with the given list replacing the stored one, but nothing refers to
// a shorthand entry here, so removal needs no check.
void saveShorthand(Connection& c, const QList<ShorthandEntry>& entries)
{
    QSet<QString> codes;
    for (const ShorthandEntry& entry : entries) {
        // Codes are checked and compared in the form in which they are stored, so two spellings
        // that normalise to the same code count as a duplicate.
        const QString code = ShorthandEntry::normalisedCode(entry.code);
        if (code.isEmpty() || code.contains(QLatin1Char(' ')) || code.size() > 20)
            throw DatabaseError(QStringLiteral("A shorthand is one word of up to 20 characters"));
        if (entry.meaning.trimmed().isEmpty() || entry.meaning.trimmed().size() > 120)
            throw DatabaseError(QStringLiteral("Give %1 its words (up to 120 characters)").arg(code));
        if (codes.contains(code))
            throw DatabaseError(QStringLiteral("The shorthand %1 is listed twice").arg(code));
        codes.insert(code);
    }
    // Removed entries go first, so a new entry can take over a removed one's code without both
    // being stored at once.
    for (const ShorthandEntry& old : getShorthand(c)) {
        const bool kept = std::any_of(entries.begin(), entries.end(),
                                      [&old](const ShorthandEntry& entry) { return entry.id == old.id; });
        if (!kept)
            c.execute(QStringLiteral("DELETE FROM direction_shorthand WHERE id = ?"), {old.id});
    }
    for (const ShorthandEntry& entry : entries) {
        const QVariantList values{ShorthandEntry::normalisedCode(entry.code), entry.meaning.trimmed()};
        if (entry.id > 0)
            c.execute(QStringLiteral("UPDATE direction_shorthand SET code = ?, meaning = ? WHERE id = ?"),
                      values + QVariantList{entry.id});
        else
            c.execute(QStringLiteral("INSERT INTO direction_shorthand (code, meaning) VALUES (?, ?)"),
                      values);
    }
}

Patient addPatient(Connection& c, const PatientEntry& entry)
{
    // The clock is read once, so the check of the birth date and both time stamps agree even
    // around midnight.
    const QDateTime now = Clock::now();
    checkPatient(entry, now.date());
    PatientsCompanion row = patientRow(entry, now);
    row.createdAt = now;
    return insertReturning<Patient>(c, row);
}

Patient updatePatient(Connection& c, qint64 id, const PatientEntry& entry)
{
    const QDateTime now = Clock::now();
    checkPatient(entry, now.date());
    // No row changed means the patient is gone. After this check the row exists, which is why the
    // result below is used without a test.
    if (updateById(c, patientRow(entry, now), id) == 0)
        throw DatabaseError(QStringLiteral("This patient was deleted meanwhile"));
    return *getPatient(c, id);
}

std::optional<Patient> getPatient(Connection& c, qint64 id)
{
    return c.selectOne<Patient>(QStringLiteral("SELECT * FROM patients WHERE id = ?"), {id});
}

QList<Patient> findPatients(Connection& c, const QString& text, int limit)
{
    const QString typed = text.trimmed();
    // One letter would match a large part of all patients, so the search starts at two.
    if (typed.size() < 2)
        return {};
    QString pattern = typed.toLower();
    // Wildcards in the typed text are escaped to stand for themselves: "a_b" becomes "a\_b". The
    // backslash must be handled first, or the ones added for the other two would be doubled.
    pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    QString digits = typed;
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    // A phone is compared by its digits alone: "0772 123 456" finds "0772-123456".
    const QString phone =
        QStringLiteral("REPLACE(REPLACE(REPLACE(COALESCE(phone, ''), ' ', ''), '-', ''), '+', '')");
    // The test for empty digits matters: typing "ann" leaves no digits, and the phone pattern
    // would then be "%%", which matches every patient.
    return c.select<Patient>(
        QStringLiteral("SELECT * FROM patients WHERE LOWER(full_name) LIKE ? ESCAPE '\\' "
                       "OR (? <> '' AND %1 LIKE ?) ORDER BY full_name, id LIMIT ?")
            .arg(phone),
        {QString(QLatin1Char('%') + pattern + QLatin1Char('%')), digits,
         QString(QLatin1Char('%') + digits + QLatin1Char('%')), limit});
}

std::optional<ClassedDrug> classedDrug(Connection& c, qint64 drugId)
{
    std::optional<ClassedDrug> out;
    // A drug without a class, or with one that is not in the list, counts as not
    // prescription-only. An unknown drug gives no result at all.
    c.forEachRow(
        QStringLiteral("SELECT d.*, COALESCE(l.prescription_only, 0) AS prescription_only FROM drugs d "
                       "LEFT JOIN legal_classes l ON l.name = d.legal_class WHERE d.id = ?"),
        {drugId}, &Drug::table(), [&](const Row& row) {
            // The extra column is read by position, just past the drug's own columns, so it must
            // stay the first one after d.* in the query.
            out = ClassedDrug{Drug::fromRow(row), row.value(int(Drug::table().columns.size())).toBool()};
        });
    return out;
}

void copyDispensingFacts(Connection& c, qint64 fromDrugId, qint64 toDrugId)
{
    if (!DispensingSchema::isKept(c))
        return;
    // The column list comes from the schema, so a fact added there is copied without a change
    // here. Empty facts are copied as well and clear those of the target.
    QStringList names;
    for (const ColumnInfo* column : DispensingSchema::drugColumns())
        names << QLatin1Char('"') + column->name + QLatin1Char('"');
    const QString list = names.join(QStringLiteral(", "));
    c.execute(
        QStringLiteral("UPDATE drugs SET (%1) = (SELECT %1 FROM drugs WHERE id = ?) WHERE id = ?").arg(list),
        {fromDrugId, toDrugId});
}

// Decides whether the sale may be supplied and gathers what the recording steps need. It writes
// nothing and throws at the first thing missing. When the dispensing tables are not kept, the
// result is empty and nothing is asked for.
Supply checkSupply(Connection& c, const SaleDraft& draft, const QDate& today)
{
    Supply supply;
    if (!DispensingSchema::isKept(c))
        return supply;
    for (qsizetype i = 0; i < draft.items.size(); ++i) {
        // One entry is added for every line, even if its drug is not found, so that facts and
        // draft items share their index. Lines listed as prescription-only do have facts, so those
        // can be read without a test.
        supply.facts << classedDrug(c, draft.items[i].drugId.value_or(0));
        if (supply.facts.last() && supply.facts.last()->prescriptionOnly)
            supply.prescriptionLines << i;
    }
    const DispensingDraft& d = draft.dispensing;
    // Checked for any sale with a patient, also one without prescription-only drugs, since the
    // dispensed lines refer to the patient.
    if (d.patientId) {
        const std::optional<Patient> patient = getPatient(c, *d.patientId);
        if (!patient)
            throw DatabaseError(QStringLiteral("The sale's patient was deleted meanwhile"));
        supply.patientName = patient->fullName;
    }
    // Lines kept from a return stop here: they rest on the prescription of their first sale and
    // need no new one. The prescription-only lines are already listed by now, so recordDispensing
    // can still enter them in the register.
    if (!supply.needsPrescription() || d.keptFromReturn)
        return supply;
    const Drug& first = supply.facts[supply.prescriptionLines.first()]->drug;
    // An existing prescription spares only the questions about the paper itself; patient,
    // directions and approver are still required below.
    if (!d.existingPrescriptionId) {
        if (!d.prescription)
            throw PrescriptionRequired(QStringLiteral("%1 is %2: it is supplied only against a prescription")
                                           .arg(first.name, first.legalClass.value_or(QString())));
        // A supply without a prescription needs just a reason of three characters or more.
        // Otherwise name, registration number and date are asked for in turn; a prescription
        // written today passes, one dated tomorrow does not.
        const PrescriptionDraft& p = *d.prescription;
        if (p.isOverride()) {
            if (p.overrideReason.trimmed().size() < 3)
                throw PrescriptionRequired(
                    QStringLiteral("Give the reason for supplying without a prescription"));
        } else if (p.prescriberName.trimmed().isEmpty()) {
            throw PrescriptionRequired(QStringLiteral("Enter the prescriber's name"));
        } else if (p.prescriberRegistration.trimmed().isEmpty()) {
            throw PrescriptionRequired(QStringLiteral("Enter the prescriber's registration number"));
        } else if (!p.dateWritten) {
            throw PrescriptionRequired(QStringLiteral("Enter the date the prescription was written"));
        } else if (*p.dateWritten > today) {
            throw PrescriptionRequired(QStringLiteral("The prescription's date is after today"));
        }
    }
    if (!d.patientId)
        throw PrescriptionRequired(
            QStringLiteral("%1 is supplied to a named patient: choose or add the patient").arg(first.name));
    // Each prescription-only line needs its own directions, because recordDispensing passes over
    // lines without them, and such a line would be missing from the register.
    for (qsizetype line : supply.prescriptionLines)
        if (!directionsOf(draft, line))
            throw PrescriptionRequired(
                QStringLiteral("Enter the directions for %1").arg(supply.facts[line]->drug.name));
    if (!d.approverId)
        throw PrescriptionRequired(QStringLiteral("A pharmacist approves the supply of %1").arg(first.name));
    return supply;
}

std::optional<qint64> recordPrescription(Connection& c, const Sale& sale, const SaleDraft& draft,
                                         const Supply& supply, const QDateTime& now)
{
    const DispensingDraft& d = draft.dispensing;
    // With nothing new to record, the id already in the draft is passed on, which for a return is
    // that of the first sale's prescription, or none.
    if (!supply.needsPrescription() || d.keptFromReturn)
        return d.existingPrescriptionId;
    // Prescription, patient and approver are read without a test, so all three must be set once
    // this point is reached.
    const PrescriptionDraft& p = *d.prescription;
    PrescriptionsCompanion row{.saleId = sale.id,
                               .patientId = *d.patientId,
                               .approvedBy = *d.approverId,
                               .recordedBy = sale.cashierId,
                               .recordedAt = now};
    // Only one side is stored: the reason for an override, or the prescriber's details, whatever
    // else was typed into the draft.
    if (p.isOverride()) {
        row.overrideReason = textOrNone(p.overrideReason);
    } else {
        row.prescriberName = textOrNone(p.prescriberName);
        row.prescriberRegistration = textOrNone(p.prescriberRegistration);
        row.facility = textOrNone(p.facility);
        row.dateWritten = midnightOf(p.dateWritten);
        row.prescriptionNumber = textOrNone(p.prescriptionNumber);
    }
    return insert(c, row);
}

void recordDispensing(Connection& c, const Sale& sale, const QList<qint64>& itemIds, const SaleDraft& draft,
                      const Supply& supply, std::optional<qint64> prescriptionId, const QDateTime& now)
{
    const DispensingDraft& d = draft.dispensing;
    // The ids must come in the order of the draft's items, as they are matched by position.
    for (qsizetype i = 0; i < draft.items.size() && i < itemIds.size(); ++i) {
        const LineDirections* directions = directionsOf(draft, i);
        if (!directions)
            continue;
        // A sale can mix both kinds of line. Only the prescription-only ones are tied to the
        // prescription; the others are stored with their directions alone.
        const bool onPrescription = supply.prescriptionLines.contains(i) && prescriptionId;
        insert(c, DispensedItemsCompanion{.saleId = sale.id,
                                          .saleItemId = itemIds[i],
                                          .prescriptionId = onPrescription ? prescriptionId : std::nullopt,
                                          .patientId = d.patientId,
                                          .directionsTyped = directions->typed.trimmed(),
                                          .directions = directions->expanded.trimmed(),
                                          .dispensedAt = now});
        // Lines outside the prescription get a label from the row above but no entry in the
        // register.
        if (!onPrescription)
            continue;
        const Drug& drug = supply.facts[i]->drug;
        // The drug's name, strength, form and class and the patient's name are copied into the
        // entry, so later edits to the drug or the patient leave it as it was. It is signed by the
        // approver, or by the cashier if there is none.
        insert(c, PrescriptionRegisterCompanion{.entryDate = now,
                                                .prescriptionId = *prescriptionId,
                                                .saleId = sale.id,
                                                .saleItemId = itemIds[i],
                                                .drugId = drug.id,
                                                .drugName = draft.items[i].drugName.value_or(drug.name),
                                                .strength = drug.strength,
                                                .doseForm = drug.doseForm,
                                                .legalClass = drug.legalClass,
                                                .quantity = draft.items[i].quantity.value_or(0),
                                                .directions = directions->expanded.trimmed(),
                                                .patientName = supply.patientName,
                                                .userId = d.approverId.value_or(sale.cashierId)});
    }
}

QList<DispensedLine> labelLinesOfSale(Connection& c, qint64 saleId)
{
    QList<DispensedLine> out;
    // Only lines with a dispensing row are wanted, that is those stored with directions; the rest
    // of the sale has nothing to print.
    c.forEachRow(QStringLiteral("SELECT ") + dispensedColumns +
                     QStringLiteral(" WHERE s.id = ? AND x.id IS NOT NULL ORDER BY i.id"),
                 {saleId}, nullptr, [&](const Row& row) { out << dispensedLineOf(row); });
    return out;
}

QList<DispensedLine> patientHistory(Connection& c, qint64 patientId)
{
    QList<DispensedLine> out;
    // Goes by the patient of the sale, so lines without directions are listed too. Voided sales
    // stay in the history, marked as voided on each line.
    c.forEachRow(QStringLiteral("SELECT ") + dispensedColumns +
                     QStringLiteral(" WHERE s.patient_id = ? ORDER BY s.sale_date DESC, s.id DESC, i.id"),
                 {patientId}, nullptr, [&](const Row& row) { out << dispensedLineOf(row); });
    return out;
}

} // namespace Ops

QFuture<QList<LegalClass>> getLegalClasses(AppDatabase& database)
{
    return database.run([](Connection& c) { return Ops::getLegalClasses(c); });
}

QFuture<void> saveLegalClasses(AppDatabase& database, const QList<LegalClass>& classes)
{
    // The list is captured by value because the work may run after the caller has returned; the
    // wrappers below do the same with their arguments.
    return database.transaction([classes](Connection& c) { Ops::saveLegalClasses(c, classes); });
}

QFuture<QList<ShorthandEntry>> getShorthand(AppDatabase& database)
{
    return database.run([](Connection& c) { return Ops::getShorthand(c); });
}

QFuture<void> saveShorthand(AppDatabase& database, const QList<ShorthandEntry>& entries)
{
    return database.transaction([entries](Connection& c) { Ops::saveShorthand(c, entries); });
}

QFuture<DispensingLists> readDispensingLists(AppDatabase& database, const QStringList& settingKeys)
{
    // All three lists are read in one run. A key that has no stored setting is left out of the
    // map, so callers must supply their own default.
    return database.run([settingKeys](Connection& c) {
        DispensingLists lists{Ops::getLegalClasses(c), Ops::getShorthand(c), {}};
        for (const QString& key : settingKeys)
            if (const std::optional<Setting> setting = Ops::getSetting(c, key))
                lists.settings.insert(key, setting->value);
        return lists;
    });
}

QFuture<void> saveDispensingLists(AppDatabase& database, const DispensingLists& lists)
{
    // One transaction covers all three lists: if a shorthand entry is refused, the classes saved
    // just before it are undone as well.
    return database.transaction([lists](Connection& c) {
        Ops::saveLegalClasses(c, lists.classes);
        Ops::saveShorthand(c, lists.shorthand);
        for (auto it = lists.settings.cbegin(); it != lists.settings.cend(); ++it)
            Ops::setSetting(c, it.key(), it.value(), QStringLiteral("string"));
    });
}

QFuture<Patient> addPatient(AppDatabase& database, const PatientEntry& entry)
{
    // The check and the insert run together, and a refused entry reaches the caller through the
    // future.
    return database.transaction([entry](Connection& c) { return Ops::addPatient(c, entry); });
}

QFuture<Patient> updatePatient(AppDatabase& database, qint64 id, const PatientEntry& entry)
{
    // The update and the reading back share a transaction, so the patient cannot be deleted
    // between them.
    return database.transaction([id, entry](Connection& c) { return Ops::updatePatient(c, id, entry); });
}

QFuture<QList<Patient>> findPatients(AppDatabase& database, const QString& text)
{
    return database.run([text](Connection& c) { return Ops::findPatients(c, text); });
}

QFuture<QList<DispensedLine>> labelLinesOfSale(AppDatabase& database, qint64 saleId)
{
    return database.run([saleId](Connection& c) { return Ops::labelLinesOfSale(c, saleId); });
}

QFuture<QList<DispensedLine>> patientHistory(AppDatabase& database, qint64 patientId)
{
    return database.run([patientId](Connection& c) { return Ops::patientHistory(c, patientId); });
}
