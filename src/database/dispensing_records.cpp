/*
 * Binds the header's field lists to their table names, and adds the few conversions that records
 * need: shorthand codes to their compared form, a birth date to an age, a stored patient to its
 * editable entry.
 */
#include "database/dispensing_records.h"

QUORVEL_RECORD_FUNCTIONS(LegalClass, LegalClassesCompanion, "legal_classes", QUORVEL_LEGAL_CLASS_FIELDS)
QUORVEL_RECORD_FUNCTIONS(ShorthandEntry, DirectionShorthandCompanion, "direction_shorthand",
                         QUORVEL_SHORTHAND_FIELDS)
QUORVEL_RECORD_FUNCTIONS(Patient, PatientsCompanion, "patients", QUORVEL_PATIENT_FIELDS)
QUORVEL_RECORD_FUNCTIONS(Prescription, PrescriptionsCompanion, "prescriptions", QUORVEL_PRESCRIPTION_FIELDS)
QUORVEL_RECORD_FUNCTIONS(DispensedItem, DispensedItemsCompanion, "dispensings", QUORVEL_DISPENSING_FIELDS)
QUORVEL_RECORD_FUNCTIONS(PrescriptionRegisterRow, PrescriptionRegisterCompanion, "prescription_register",
                         QUORVEL_PRESCRIPTION_REGISTER_FIELDS)
QUORVEL_RECORD_FUNCTIONS(DrugRegisterRow, DrugRegisterCompanion, "drug_register",
                         QUORVEL_DRUG_REGISTER_FIELDS)

QString ShorthandEntry::normalisedCode(const QString& code)
{
    QString out = code.trimmed().toLower();
    // Every dot goes, inner ones too, but blanks inside the code stay: "t d s" does not become
    // "tds".
    out.remove(QLatin1Char('.'));
    return out;
}

std::optional<int> Patient::ageOn(const QDate& day) const
{
    if (!dateOfBirth || !day.isValid())
        return std::nullopt;
    const QDate born = dateOfBirth->date();
    // A birth after the day gives no age rather than a negative one; a birth on the day gives 0.
    if (born > day)
        return std::nullopt;
    int years = day.year() - born.year();
    // The year difference counts a birthday not yet reached: born 29 February 2004, 28 February
    // 2022 gives 18 - 1 = 17, and 1 March gives 18.
    if (day.month() < born.month() || (day.month() == born.month() && day.day() < born.day()))
        --years;
    return years;
}

PatientEntry PatientEntry::of(const Patient& patient)
{
    // Values go by position, so their order must match PatientEntry's members; swapped
    // neighbouring texts would still compile. Absent texts become empty, while an absent birth
    // date stays absent.
    return {patient.fullName,
            patient.phone.value_or(QString()),
            patient.dateOfBirth ? std::optional(patient.dateOfBirth->date()) : std::nullopt,
            patient.birthDateEstimated,
            patient.sex.value_or(QString()),
            patient.allergies.value_or(QString()),
            patient.notes.value_or(QString())};
}
