#include "database/dispensing_records.h"

#include "database/dispensing_schema.h"

namespace {

std::optional<QDate> optDate(const Row& row, int field)
{
    const std::optional<QDateTime> moment = row.optDateTime(field);
    return moment ? std::optional(moment->date()) : std::nullopt;
}

} // namespace

const TableInfo& LegalClass::table()
{
    return DispensingSchema::legalClasses();
}

LegalClass LegalClass::fromRow(const Row& row)
{
    return {row.integer(0), row.text(1), row.flag(2), row.integer(3)};
}

const TableInfo& ShorthandEntry::table()
{
    return DispensingSchema::directionShorthand();
}

ShorthandEntry ShorthandEntry::fromRow(const Row& row)
{
    return {row.integer(0), row.text(1), row.text(2)};
}

QString ShorthandEntry::normalisedCode(const QString& code)
{
    QString out = code.trimmed().toLower();
    out.remove(QLatin1Char('.'));
    return out;
}

const TableInfo& Patient::table()
{
    return DispensingSchema::patients();
}

Patient Patient::fromRow(const Row& row)
{
    Patient p;
    p.id = row.integer(0);
    p.fullName = row.text(1);
    p.phone = row.optText(2);
    p.dateOfBirth = optDate(row, 3);
    p.birthDateEstimated = row.flag(4);
    p.sex = row.optText(5);
    p.allergies = row.optText(6);
    p.notes = row.optText(7);
    p.createdAt = row.dateTime(8);
    p.updatedAt = row.dateTime(9);
    return p;
}

std::optional<int> Patient::ageOn(const QDate& day) const
{
    if (!dateOfBirth || !day.isValid() || *dateOfBirth > day)
        return std::nullopt;
    int years = day.year() - dateOfBirth->year();
    if (day.month() < dateOfBirth->month() ||
        (day.month() == dateOfBirth->month() && day.day() < dateOfBirth->day()))
        --years;
    return years;
}

PatientEntry PatientEntry::of(const Patient& patient)
{
    return {patient.fullName,
            patient.phone.value_or(QString()),
            patient.dateOfBirth,
            patient.birthDateEstimated,
            patient.sex.value_or(QString()),
            patient.allergies.value_or(QString()),
            patient.notes.value_or(QString())};
}

const TableInfo& Prescription::table()
{
    return DispensingSchema::prescriptions();
}

Prescription Prescription::fromRow(const Row& row)
{
    Prescription p;
    p.id = row.integer(0);
    p.saleId = row.integer(1);
    p.patientId = row.integer(2);
    p.prescriberName = row.optText(3);
    p.prescriberRegistration = row.optText(4);
    p.facility = row.optText(5);
    p.dateWritten = optDate(row, 6);
    p.prescriptionNumber = row.optText(7);
    p.overrideReason = row.optText(8);
    p.approvedBy = row.integer(9);
    p.recordedBy = row.integer(10);
    p.recordedAt = row.dateTime(11);
    return p;
}
