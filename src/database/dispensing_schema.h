#pragma once

#include "database/migrations.h"
#include "database/schema.h"

#include <QList>

class Connection;

// The step of the file format to SchemaVersions::dispensing: the tables of patients, prescriptions
// and the registers (their records: database/dispensing_records.h), the drug's fields of
// dispensing (its legal class, register flag, NDA registration number, strength, dose form, label
// warning, interaction groups and allergy classes) and the sale's patient, each added as its
// record describes it.
namespace DispensingSchema {

inline constexpr int version = SchemaVersions::dispensing;

// Whether the connection's database has them: one held at an earlier version (the tests' and the
// benchmarks' old files) is written as that version wrote it, without patients or registers.
bool isKept(Connection& c);

// The tables the step makes, in order.
const QList<const TableInfo*>& tables();
// The drug's columns the step adds, in column order.
QList<const ColumnInfo*> drugColumns();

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
