#include "database/dispensing_schema.h"

#include "database/connection.h"
#include "database/dispensing_records.h"

namespace DispensingSchema {

bool isKept(Connection& c)
{
    return Migrations::versionAfter(c.upgrade().steps) >= version;
}

const QList<const TableInfo*>& tables()
{
    static const QList<const TableInfo*> all{&LegalClass::table(),     &ShorthandEntry::table(),
                                             &Patient::table(),        &Prescription::table(),
                                             &DispensedItem::table(),  &PrescriptionRegisterRow::table(),
                                             &DrugRegisterRow::table()};
    return all;
}

QList<const ColumnInfo*> drugColumns()
{
    QList<const ColumnInfo*> out;
    for (const ColumnInfo& column : Drug::table().columns)
        if (column.since == version)
            out << &column;
    return out;
}

const QList<DefaultClass>& ugandaClasses()
{
    static const QList<DefaultClass> classes{{"Class A (POM, narcotic/psychotropic)", true},
                                             {"Class B (POM)", true},
                                             {"Class C (pharmacy/OTC)", false},
                                             {"General sale", false}};
    return classes;
}

const QList<DefaultShorthand>& defaultShorthand()
{
    static const QList<DefaultShorthand> table{
        {"od", "once a day"},        {"qd", "once a day"},         {"bd", "twice a day"},
        {"bid", "twice a day"},      {"tds", "three times a day"}, {"tid", "three times a day"},
        {"qds", "four times a day"}, {"qid", "four times a day"},  {"mane", "in the morning"},
        {"nocte", "at night"},       {"hs", "at bedtime"},         {"prn", "when required"},
        {"stat", "immediately"},     {"eod", "every other day"},   {"weekly", "once a week"},
        {"po", "by mouth"},          {"sl", "under the tongue"},   {"pr", "into the back passage"},
        {"pv", "into the vagina"},   {"top", "to the skin"},       {"ac", "before food"},
        {"pc", "after food"},        {"cc", "with food"},          {"ud", "as directed"},
        {"mdu", "as directed"},
    };
    return table;
}

QList<Migrations::Change> changes()
{
    using Migrations::Change;
    QList<Change> out;
    for (const TableInfo* table : tables())
        out << Change::table(*table);
    for (const ColumnInfo* column : drugColumns())
        out << Change::column(Drug::table().name, *column);
    out << Change::column(Sale::table().name, *Sale::table().column(QStringLiteral("patient_id")));
    out << Change::index(QStringLiteral("sales_by_patient"), QStringLiteral("sales"),
                         {QStringLiteral("patient_id")})
        << Change::index(QStringLiteral("drug_register_by_drug"), QStringLiteral("drug_register"),
                         {QStringLiteral("drug_name"), QStringLiteral("id")})
        << Change::index(QStringLiteral("dispensings_by_sale"), QStringLiteral("dispensings"),
                         {QStringLiteral("sale_id")})
        << Change::index(QStringLiteral("prescriptions_by_sale"), QStringLiteral("prescriptions"),
                         {QStringLiteral("sale_id")});
    return out;
}

} // namespace DispensingSchema
