#pragma once

#include "database/record_fields.h"
#include "database/records.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The records of dispensing, described as every record is (record_fields.h): the tables the
// step to SchemaVersions::dispensing makes (database/dispensing_schema.h), and the drafts the till
// hands to the sale.

// clang-format off

// The drug classes the pharmacy works with, in order; a class marked prescription only is supplied
// only against a prescription (or a pharmacist's override).
#define QUORVEL_LEGAL_CLASS_FIELDS(F)                                                                        \
    F(qint64, id, 0, .name = "id", .constraint = "PRIMARY KEY AUTOINCREMENT")                                \
    F(QString, name, {}, .name = "name", .constraint = "UNIQUE", .required = true, .minLength = 2,           \
      .maxLength = 60)                                                                                       \
    F(bool, prescriptionOnly, false, .name = "prescription_only", .byDefault = ColumnDefault::Initial)       \
    F(qint64, position, 0, .name = "position", .byDefault = ColumnDefault::Initial)

// The shorthand of directions and its words: "tds", "three times a day".
#define QUORVEL_SHORTHAND_FIELDS(F)                                                                          \
    F(qint64, id, 0, .name = "id", .constraint = "PRIMARY KEY AUTOINCREMENT")                                \
    F(QString, code, {}, .name = "code", .constraint = "UNIQUE", .required = true, .minLength = 1,           \
      .maxLength = 20)                                                                                       \
    F(QString, meaning, {}, .name = "meaning", .required = true, .minLength = 1, .maxLength = 120)

// A person medicines are dispensed to. A sale's customer (name and phone) is a patient when the
// till names one; the customer's account hangs off this record.
#define QUORVEL_PATIENT_FIELDS(F)                                                                            \
    F(qint64, id, 0, .name = "id", .constraint = "PRIMARY KEY AUTOINCREMENT")                                \
    F(QString, fullName, {}, .name = "full_name", .required = true, .minLength = 2, .maxLength = 100)       \
    F(std::optional<QString>, phone, {}, .name = "phone", .maxLength = 20)                                   \
    F(std::optional<QDateTime>, dateOfBirth, {}, .name = "date_of_birth") /* the day's midnight */          \
    F(bool, birthDateEstimated, false, .name = "birth_date_estimated", .byDefault = ColumnDefault::Initial)  \
    F(std::optional<QString>, sex, {}, .name = "sex", .maxLength = 20)                                       \
    F(std::optional<QString>, allergies, {}, .name = "allergies", .maxLength = 500) /* separated by commas */ \
    F(std::optional<QString>, notes, {}, .name = "notes", .maxLength = 2000)                                 \
    F(QDateTime, createdAt, {}, .name = "created_at", .byDefault = ColumnDefault::Now)                       \
    F(QDateTime, updatedAt, {}, .name = "updated_at", .byDefault = ColumnDefault::Now)

// One per sale that supplied a prescription-only drug: what the prescription says, or the reason a
// pharmacist gave for supplying without one; who recorded it and who approved it. Never changed.
#define QUORVEL_PRESCRIPTION_FIELDS(F)                                                                       \
    F(qint64, id, 0, .name = "id", .constraint = "PRIMARY KEY AUTOINCREMENT")                                \
    F(qint64, saleId, 0, .name = "sale_id", .constraint = "REFERENCES sales (id)", .required = true)         \
    F(qint64, patientId, 0, .name = "patient_id", .constraint = "REFERENCES patients (id)", .required = true) \
    F(std::optional<QString>, prescriberName, {}, .name = "prescriber_name", .maxLength = 100)               \
    F(std::optional<QString>, prescriberRegistration, {}, .name = "prescriber_registration", .maxLength = 40) \
    F(std::optional<QString>, facility, {}, .name = "facility", .maxLength = 150)                            \
    F(std::optional<QDateTime>, dateWritten, {}, .name = "date_written")                                     \
    F(std::optional<QString>, prescriptionNumber, {}, .name = "prescription_number", .maxLength = 40)        \
    F(std::optional<QString>, overrideReason, {}, .name = "override_reason", .maxLength = 300)               \
    F(qint64, approvedBy, 0, .name = "approved_by", .constraint = "REFERENCES users (id)", .required = true) \
    F(qint64, recordedBy, 0, .name = "recorded_by", .constraint = "REFERENCES users (id)", .required = true) \
    F(QDateTime, recordedAt, {}, .name = "recorded_at", .byDefault = ColumnDefault::Now)

// The directions of a sold line, as typed and in full words; the labels print from them.
#define QUORVEL_DISPENSING_FIELDS(F)                                                                         \
    F(qint64, id, 0, .name = "id", .constraint = "PRIMARY KEY AUTOINCREMENT")                                \
    F(qint64, saleId, 0, .name = "sale_id", .constraint = "REFERENCES sales (id)", .required = true)         \
    F(qint64, saleItemId, 0, .name = "sale_item_id", .constraint = "REFERENCES sale_items (id)",             \
      .required = true)                                                                                      \
    F(std::optional<qint64>, prescriptionId, {}, .name = "prescription_id",                                  \
      .constraint = "REFERENCES prescriptions (id)")                                                         \
    F(std::optional<qint64>, patientId, {}, .name = "patient_id", .constraint = "REFERENCES patients (id)")  \
    F(QString, directionsTyped, {}, .name = "directions_typed", .byDefault = ColumnDefault::Initial,         \
      .maxLength = 300)                                                                                      \
    F(QString, directions, {}, .name = "directions", .required = true, .minLength = 1, .maxLength = 500)     \
    F(QDateTime, dispensedAt, {}, .name = "dispensed_at", .byDefault = ColumnDefault::Now)

// The prescription register: every supply of a prescription-only drug, and its reversal by a void
// or a return (negative quantity, reversesId naming the supply). Append-only.
#define QUORVEL_PRESCRIPTION_REGISTER_FIELDS(F)                                                              \
    F(qint64, id, 0, .name = "id", .constraint = "PRIMARY KEY AUTOINCREMENT")                                \
    F(QDateTime, entryDate, {}, .name = "entry_date", .byDefault = ColumnDefault::Now)                       \
    F(qint64, prescriptionId, 0, .name = "prescription_id", .constraint = "REFERENCES prescriptions (id)",   \
      .required = true)                                                                                      \
    F(qint64, saleId, 0, .name = "sale_id", .constraint = "REFERENCES sales (id)", .required = true)         \
    F(std::optional<qint64>, saleItemId, {}, .name = "sale_item_id", .constraint = "REFERENCES sale_items (id)") \
    F(qint64, drugId, 0, .name = "drug_id", .constraint = "REFERENCES drugs (id)", .required = true)         \
    F(QString, drugName, {}, .name = "drug_name", .required = true)                                          \
    F(std::optional<QString>, strength, {}, .name = "strength")                                              \
    F(std::optional<QString>, doseForm, {}, .name = "dose_form")                                             \
    F(std::optional<QString>, legalClass, {}, .name = "legal_class")                                         \
    F(qint64, quantity, 0, .name = "quantity", .required = true)                                             \
    F(std::optional<QString>, directions, {}, .name = "directions")                                          \
    F(QString, patientName, {}, .name = "patient_name", .required = true)                                    \
    F(qint64, userId, 0, .name = "user_id", .constraint = "REFERENCES users (id)", .required = true)         \
    F(std::optional<qint64>, reversesId, {}, .name = "reverses_id",                                          \
      .constraint = "REFERENCES prescription_register (id)")

// The classified drugs book: every change of the stock of a register drug, with the running
// balance of the drug (its register batches of that name). Append-only.
#define QUORVEL_DRUG_REGISTER_FIELDS(F)                                                                      \
    F(qint64, id, 0, .name = "id", .constraint = "PRIMARY KEY AUTOINCREMENT")                                \
    F(QDateTime, entryDate, {}, .name = "entry_date", .byDefault = ColumnDefault::Now)                       \
    F(QString, drugName, {}, .name = "drug_name", .required = true)                                          \
    F(qint64, drugId, 0, .name = "drug_id", .constraint = "REFERENCES drugs (id)", .required = true)         \
    F(QString, batchNumber, {}, .name = "batch_number", .required = true)                                    \
    F(qint64, quantity, 0, .name = "quantity", .required = true) /* received > 0, issued < 0 */            \
    F(qint64, balance, 0, .name = "balance", .required = true)                                               \
    F(QString, particulars, {}, .name = "particulars", .required = true)                                     \
    F(std::optional<qint64>, movementId, {}, .name = "movement_id",                                          \
      .constraint = "REFERENCES stock_movements (id)")                                                       \
    F(std::optional<qint64>, saleId, {}, .name = "sale_id", .constraint = "REFERENCES sales (id)")           \
    F(std::optional<qint64>, prescriptionId, {}, .name = "prescription_id",                                  \
      .constraint = "REFERENCES prescriptions (id)")                                                         \
    F(std::optional<QString>, patientName, {}, .name = "patient_name")                                       \
    F(qint64, userId, 0, .name = "user_id", .constraint = "REFERENCES users (id)", .required = true)         \
    F(std::optional<qint64>, reversesId, {}, .name = "reverses_id", .constraint = "REFERENCES drug_register (id)")

// clang-format on

struct LegalClassesCompanion;
struct DirectionShorthandCompanion;
struct PatientsCompanion;
struct PrescriptionsCompanion;
struct DispensedItemsCompanion;
struct PrescriptionRegisterCompanion;
struct DrugRegisterCompanion;

struct LegalClass {
    QUORVEL_RECORD(LegalClass, LegalClassesCompanion, QUORVEL_LEGAL_CLASS_FIELDS)
};

struct ShorthandEntry {
    QUORVEL_RECORD(ShorthandEntry, DirectionShorthandCompanion, QUORVEL_SHORTHAND_FIELDS)
    // The code as it is compared: lower case, dots and blanks around it dropped ("T.D.S." is "tds").
    static QString normalisedCode(const QString& code);
};

struct Patient {
    QUORVEL_RECORD(Patient, PatientsCompanion, QUORVEL_PATIENT_FIELDS)
    // Whole years on the day, from the date of birth; none without one.
    std::optional<int> ageOn(const QDate& day) const;
};

struct Prescription {
    QUORVEL_RECORD(Prescription, PrescriptionsCompanion, QUORVEL_PRESCRIPTION_FIELDS)
};

struct DispensedItem {
    QUORVEL_RECORD(DispensedItem, DispensedItemsCompanion, QUORVEL_DISPENSING_FIELDS)
};

struct PrescriptionRegisterRow {
    QUORVEL_RECORD(PrescriptionRegisterRow, PrescriptionRegisterCompanion,
                   QUORVEL_PRESCRIPTION_REGISTER_FIELDS)
};

struct DrugRegisterRow {
    QUORVEL_RECORD(DrugRegisterRow, DrugRegisterCompanion, QUORVEL_DRUG_REGISTER_FIELDS)
};

Q_DECLARE_TYPEINFO(LegalClass, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(ShorthandEntry, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(Patient, Q_RELOCATABLE_TYPE);

size_t qHash(const LegalClass& r, size_t seed = 0);
size_t qHash(const ShorthandEntry& r, size_t seed = 0);
size_t qHash(const Patient& r, size_t seed = 0);
size_t qHash(const Prescription& r, size_t seed = 0);
size_t qHash(const DispensedItem& r, size_t seed = 0);
size_t qHash(const PrescriptionRegisterRow& r, size_t seed = 0);
size_t qHash(const DrugRegisterRow& r, size_t seed = 0);

struct LegalClassesCompanion {
    QUORVEL_COMPANION(LegalClass, LegalClassesCompanion, QUORVEL_LEGAL_CLASS_FIELDS)
};
struct DirectionShorthandCompanion {
    QUORVEL_COMPANION(ShorthandEntry, DirectionShorthandCompanion, QUORVEL_SHORTHAND_FIELDS)
};
struct PatientsCompanion {
    QUORVEL_COMPANION(Patient, PatientsCompanion, QUORVEL_PATIENT_FIELDS)
};
struct PrescriptionsCompanion {
    QUORVEL_COMPANION(Prescription, PrescriptionsCompanion, QUORVEL_PRESCRIPTION_FIELDS)
};
struct DispensedItemsCompanion {
    QUORVEL_COMPANION(DispensedItem, DispensedItemsCompanion, QUORVEL_DISPENSING_FIELDS)
};
struct PrescriptionRegisterCompanion {
    QUORVEL_COMPANION(PrescriptionRegisterRow, PrescriptionRegisterCompanion,
                      QUORVEL_PRESCRIPTION_REGISTER_FIELDS)
};
struct DrugRegisterCompanion {
    QUORVEL_COMPANION(DrugRegisterRow, DrugRegisterCompanion, QUORVEL_DRUG_REGISTER_FIELDS)
};

// What a patient's details are made or changed with, as typed.
struct PatientEntry {
    QString fullName;
    QString phone;
    std::optional<QDate> dateOfBirth;
    bool birthDateEstimated = false; // worked out from an age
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

    bool operator==(const DispensingDraft&) const = default;
};
