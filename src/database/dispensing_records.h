#pragma once

#include "database/connection.h"
#include "database/records.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The rows of dispensing (database/dispensing_schema.h) as the operations read and write them.

struct LegalClass {
    qint64 id = 0;
    QString name;
    bool prescriptionOnly = false;
    qint64 position = 0;

    bool operator==(const LegalClass&) const = default;
    static const TableInfo& table();
    static LegalClass fromRow(const Row& row);
};

struct ShorthandEntry {
    qint64 id = 0;
    QString code;
    QString meaning;

    bool operator==(const ShorthandEntry&) const = default;
    static const TableInfo& table();
    static ShorthandEntry fromRow(const Row& row);
    // The code as it is compared: lower case, dots and blanks around it dropped ("T.D.S." is "tds").
    static QString normalisedCode(const QString& code);
};

// A person medicines are dispensed to. The sale's customer (name and phone) is a patient when the
// till names one; an account of the customer hangs off this record.
struct Patient {
    qint64 id = 0;
    QString fullName;
    std::optional<QString> phone;
    std::optional<QDate> dateOfBirth;
    bool birthDateEstimated = false; // the date was worked out from an age
    std::optional<QString> sex;
    std::optional<QString> allergies; // allergy classes and free text, separated by commas
    std::optional<QString> notes;
    QDateTime createdAt;
    QDateTime updatedAt;

    bool operator==(const Patient&) const = default;
    static const TableInfo& table();
    static Patient fromRow(const Row& row);

    // Whole years on the day, from the date of birth; none without one.
    std::optional<int> ageOn(const QDate& day) const;
};
Q_DECLARE_TYPEINFO(Patient, Q_RELOCATABLE_TYPE);

// What a patient's details are made or changed with.
struct PatientEntry {
    QString fullName;
    QString phone;
    std::optional<QDate> dateOfBirth;
    bool birthDateEstimated = false;
    QString sex;
    QString allergies;
    QString notes;

    bool operator==(const PatientEntry&) const = default;
    static PatientEntry of(const Patient& patient);
};

// What the prescription says, as the till takes it; or, in its place, the reason a pharmacist gives
// for supplying without one.
struct PrescriptionDraft {
    QString prescriberName;
    QString prescriberRegistration;
    QString facility;
    std::optional<QDate> dateWritten;
    QString prescriptionNumber;
    QString overrideReason; // not empty: no prescription, a pharmacist's supply

    bool isOverride() const { return !overrideReason.trimmed().isEmpty(); }
    bool operator==(const PrescriptionDraft&) const = default;
};

struct Prescription {
    qint64 id = 0;
    qint64 saleId = 0;
    qint64 patientId = 0;
    std::optional<QString> prescriberName;
    std::optional<QString> prescriberRegistration;
    std::optional<QString> facility;
    std::optional<QDate> dateWritten;
    std::optional<QString> prescriptionNumber;
    std::optional<QString> overrideReason;
    qint64 approvedBy = 0;
    qint64 recordedBy = 0;
    QDateTime recordedAt;

    bool operator==(const Prescription&) const = default;
    static const TableInfo& table();
    static Prescription fromRow(const Row& row);
};

// The directions of one line of the cart, by its place in the cart.
struct LineDirections {
    qsizetype line = 0;
    QString typed;    // as the till took them ("1 tds x5/7")
    QString expanded; // in full words, as the label prints them

    bool operator==(const LineDirections&) const = default;
};

// The dispensing side of a sale: who it is for, against which prescription, the directions of its
// lines, and the pharmacist who answers for it.
struct DispensingDraft {
    std::optional<qint64> patientId;
    std::optional<PrescriptionDraft> prescription;
    // The kept lines of a return: supplied before, not anew. They stay against the prescription of
    // the sale they came from (when it had one) and are not asked for one again.
    bool keptFromReturn = false;
    std::optional<qint64> existingPrescriptionId;
    QList<LineDirections> directions;
    // The pharmacist (or administrator) who approved the supply, checked to hold the dispense
    // right before the sale is recorded (services/dispensing.h).
    std::optional<qint64> approverId;

    bool isEmpty() const
    {
        return !patientId && !prescription && !keptFromReturn && !existingPrescriptionId &&
               directions.isEmpty() && !approverId;
    }
    bool operator==(const DispensingDraft&) const = default;
};
