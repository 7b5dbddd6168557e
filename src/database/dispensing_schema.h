#pragma once

#include "database/migrations.h"
#include "database/schema.h"

#include <QList>

// The tables of patients, prescriptions and the registers, and the drug's and the sale's columns
// that dispensing adds: the file format's step to version 3.
//
// - legal_classes: the drug classes the pharmacy works with ("Class B (POM)"), in order; a class
//   marked prescription_only is supplied only against a prescription (or a pharmacist's override).
// - direction_shorthand: the shorthand of directions and its words ("tds", "three times a day").
// - patients: the people medicines are dispensed to; a sale may name one (sales.patient_id).
// - prescriptions: one per sale that supplied a prescription-only drug: the prescriber, the
//   facility, the date written and the number, or the override's reason; who recorded and who
//   approved it. Never changed once written.
// - dispensings: the directions of a sold line, as typed and in full words; the labels print from
//   them. Never changed once written.
// - prescription_register: every supply of a prescription-only drug and its reversal by a void or
//   a return (negative quantity, reverses_id naming the supply). Append-only.
// - drug_register: the classified drugs book: every change of the stock of a register drug, with
//   the running balance of the drug (all its batches of that name). Append-only.
namespace DispensingSchema {

// The version whose step makes them.
inline constexpr int version = 3;
// Whether the connection's database has them: one held at an earlier version (the tests' and the
// benchmarks' old files) is written as that version wrote it, without patients or registers.
bool isKept(Connection& c);

const TableInfo& legalClasses();
const TableInfo& directionShorthand();
const TableInfo& patients();
const TableInfo& prescriptions();
const TableInfo& dispensings();
const TableInfo& prescriptionRegister();
const TableInfo& drugRegister();

// The drug's columns of the step: legal_class (a name of legal_classes, or NULL), register_drug
// (kept in the classified drugs book), nda_number, strength, dose_form, label_warning,
// interaction_groups and allergy_classes (each a list of names separated by commas).
const QList<ColumnInfo>& drugColumns();
// sales.patient_id.
const ColumnInfo& salePatientColumn();

// The classes a new pharmacy starts with (Uganda's, in order): name and whether it is prescription
// only.
struct DefaultClass {
    const char* name;
    bool prescriptionOnly;
};
const QList<DefaultClass>& ugandaClasses();

// The shorthand of directions a new pharmacy starts with: the abbreviations of British-style
// prescribing used in East Africa (logic/directions.h reads them).
struct DefaultShorthand {
    const char* code;
    const char* meaning;
};
const QList<DefaultShorthand>& defaultShorthand();

// Everything the step makes. The lists' first rows (classes, shorthand) are seeded at start-up
// (Seeding::initializeDefaultData), so that a database no till has started on holds no row.
QList<Migrations::Change> changes();

} // namespace DispensingSchema
