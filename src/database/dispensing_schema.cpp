#include "database/dispensing_schema.h"

#include "database/connection.h"

namespace DispensingSchema {

namespace {

ColumnInfo id()
{
    return {"id", "id", "INTEGER", false, {}, "PRIMARY KEY AUTOINCREMENT", false, {}, {}};
}

ColumnInfo text(const char* name, const char* field, std::optional<int> min = {}, std::optional<int> max = {},
                const char* constraint = "")
{
    return {name, field, "TEXT", false, {}, constraint, true, min, max};
}

ColumnInfo optionalText(const char* name, const char* field, std::optional<int> max = {})
{
    return {name, field, "TEXT", true, {}, {}, false, {}, max};
}

ColumnInfo integer(const char* name, const char* field, const char* constraint = "")
{
    return {name, field, "INTEGER", false, {}, constraint, true, {}, {}};
}

ColumnInfo optionalInteger(const char* name, const char* field, const char* constraint = "")
{
    return {name, field, "INTEGER", true, {}, constraint, false, {}, {}};
}

ColumnInfo flag(const char* name, const char* field)
{
    return {name,  field, "INTEGER",
            false, "0",   QStringLiteral("CHECK (\"%1\" IN (0, 1))").arg(QLatin1String(name)),
            false, {},    {}};
}

} // namespace

bool isKept(Connection& c)
{
    return Migrations::versionAfter(c.upgrade().steps) >= version;
}

const TableInfo& legalClasses()
{
    static const TableInfo t{"legal_classes",
                             {id(),
                              text("name", "name", 2, 60, "UNIQUE"),
                              flag("prescription_only", "prescriptionOnly"),
                              {"position", "position", "INTEGER", false, "0", {}, false, {}, {}}}};
    return t;
}

const TableInfo& directionShorthand()
{
    static const TableInfo t{
        "direction_shorthand",
        {id(), text("code", "code", 1, 20, "UNIQUE"), text("meaning", "meaning", 1, 120)}};
    return t;
}

const TableInfo& patients()
{
    static const TableInfo t{"patients",
                             {id(), text("full_name", "fullName", 2, 100), optionalText("phone", "phone", 20),
                              optionalInteger("date_of_birth", "dateOfBirth"),
                              flag("birth_date_estimated", "birthDateEstimated"),
                              optionalText("sex", "sex", 20), optionalText("allergies", "allergies", 500),
                              optionalText("notes", "notes", 2000), integer("created_at", "createdAt"),
                              integer("updated_at", "updatedAt")}};
    return t;
}

const TableInfo& prescriptions()
{
    static const TableInfo t{"prescriptions",
                             {id(), integer("sale_id", "saleId", "REFERENCES sales (id)"),
                              integer("patient_id", "patientId", "REFERENCES patients (id)"),
                              optionalText("prescriber_name", "prescriberName", 100),
                              optionalText("prescriber_registration", "prescriberRegistration", 40),
                              optionalText("facility", "facility", 150),
                              optionalInteger("date_written", "dateWritten"),
                              optionalText("prescription_number", "prescriptionNumber", 40),
                              optionalText("override_reason", "overrideReason", 300),
                              integer("approved_by", "approvedBy", "REFERENCES users (id)"),
                              integer("recorded_by", "recordedBy", "REFERENCES users (id)"),
                              integer("recorded_at", "recordedAt")}};
    return t;
}

const TableInfo& dispensings()
{
    static const TableInfo t{
        "dispensings",
        {id(), integer("sale_id", "saleId", "REFERENCES sales (id)"),
         integer("sale_item_id", "saleItemId", "REFERENCES sale_items (id)"),
         optionalInteger("prescription_id", "prescriptionId", "REFERENCES prescriptions (id)"),
         optionalInteger("patient_id", "patientId", "REFERENCES patients (id)"),
         text("directions_typed", "directionsTyped", {}, 300), text("directions", "directions", {}, 500),
         integer("dispensed_at", "dispensedAt")}};
    return t;
}

const TableInfo& prescriptionRegister()
{
    static const TableInfo t{
        "prescription_register",
        {id(), integer("entry_date", "entryDate"),
         integer("prescription_id", "prescriptionId", "REFERENCES prescriptions (id)"),
         integer("sale_id", "saleId", "REFERENCES sales (id)"),
         optionalInteger("sale_item_id", "saleItemId", "REFERENCES sale_items (id)"),
         integer("drug_id", "drugId", "REFERENCES drugs (id)"), text("drug_name", "drugName"),
         optionalText("strength", "strength"), optionalText("dose_form", "doseForm"),
         optionalText("legal_class", "legalClass"), integer("quantity", "quantity"),
         optionalText("directions", "directions"), text("patient_name", "patientName"),
         integer("user_id", "userId", "REFERENCES users (id)"),
         optionalInteger("reverses_id", "reversesId", "REFERENCES prescription_register (id)")}};
    return t;
}

const TableInfo& drugRegister()
{
    static const TableInfo t{
        "drug_register",
        {id(), integer("entry_date", "entryDate"), text("drug_name", "drugName"),
         integer("drug_id", "drugId", "REFERENCES drugs (id)"), text("batch_number", "batchNumber"),
         integer("quantity", "quantity"), integer("balance", "balance"), text("particulars", "particulars"),
         optionalInteger("movement_id", "movementId", "REFERENCES stock_movements (id)"),
         optionalInteger("sale_id", "saleId", "REFERENCES sales (id)"),
         optionalInteger("prescription_id", "prescriptionId", "REFERENCES prescriptions (id)"),
         optionalText("patient_name", "patientName"), integer("user_id", "userId", "REFERENCES users (id)"),
         optionalInteger("reverses_id", "reversesId", "REFERENCES drug_register (id)")}};
    return t;
}

const QList<ColumnInfo>& drugColumns()
{
    static const QList<ColumnInfo> columns{optionalText("legal_class", "legalClass", 60),
                                           flag("register_drug", "registerDrug"),
                                           optionalText("nda_number", "ndaNumber", 40),
                                           optionalText("strength", "strength", 40),
                                           optionalText("dose_form", "doseForm", 40),
                                           optionalText("label_warning", "labelWarning", 200),
                                           optionalText("interaction_groups", "interactionGroups", 300),
                                           optionalText("allergy_classes", "allergyClasses", 300)};
    return columns;
}

const ColumnInfo& salePatientColumn()
{
    static const ColumnInfo column = optionalInteger("patient_id", "patientId", "REFERENCES patients (id)");
    return column;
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
    QList<Change> out{Change::table(legalClasses()), Change::table(directionShorthand()),
                      Change::table(patients()),     Change::table(prescriptions()),
                      Change::table(dispensings()),  Change::table(prescriptionRegister()),
                      Change::table(drugRegister())};
    for (const ColumnInfo& column : drugColumns())
        out << Change::column(QStringLiteral("drugs"), column);
    out << Change::column(QStringLiteral("sales"), salePatientColumn());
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
