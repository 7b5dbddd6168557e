/*
 * Fills a database with the data a pharmacy starts from: the admin account, drug categories, tax
 * treatments, settings and dispensing lists. The users, drug_categories and settings tables must
 * exist before initializeDefaultData runs, while the tax and dispensing tables are looked for
 * first and their part is skipped without them. Accounts, categories, treatments and lists are
 * checked before they are written, so a repeated run does not add them twice. seedDispensingLists
 * can also be called alone.
 */
#include "database/seeding.h"
#include "database/password_hash.h"

#include "database/company_defaults.h"
#include "database/dispensing_schema.h"
#include "database/operations.h"
#include "database/operations_tax.h"
#include "database/tax_schema.h"

namespace Seeding {

// The names are also what initializeDefaultData searches by, so a name changed here is added as a
// new category beside the old one.
const QStringList& defaultCategoryNames()
{
    static const QStringList names{
        "Antibiotics", "Analgesics", "Chronic Care", "Hormonal",  "Vitamins & Supplements",
        "First Aid",   "Skin Care",  "Respiratory",  "Digestive", "Cardiovascular"};
    return names;
}

void initializeDefaultData(Connection& c, const QString& adminPassword)
{
    // adminPassword matters only when the account is created, and is stored as the result of
    // PasswordHash::make. An existing admin is left as it is.
    if (!Ops::getUserByUsername(c, QStringLiteral("admin"))) {
        Ops::createUser(c, UsersCompanion{.username = QStringLiteral("admin"),
                                          .password = PasswordHash::make(adminPassword),
                                          .fullName = QStringLiteral("System Administrator"),
                                          .email = adminEmail,
                                          .phone = QStringLiteral("+256700000000"),
                                          .role = QStringLiteral("Admin"),
                                          .isActive = true});
    }
    for (const QString& name : defaultCategoryNames()) {
        const bool exists =
            c.selectOne<DrugCategory>(QStringLiteral("SELECT * FROM drug_categories WHERE name = ?"), {name})
                .has_value();
        // Each name is judged alone, so a default that was renamed or deleted is inserted again on
        // the next run. "Antibiotics" gets the description "Antibiotics medicines".
        if (!exists)
            Ops::insert(c,
                        DrugCategoriesCompanion{
                            .name = name, .description = std::optional(name + QStringLiteral(" medicines"))});
    }
    // The three treatments, while the pharmacy has no category of its own (renamed ones stay). A
    // database held at an earlier version (tests, benchmarks) has no such table. Two tills starting
    // at once on a server take turns: the second finds the first one's.
    const bool taxed = Migrations::holds(c, TaxSchema::taxCategories());
    // Must come before the count, or two tills could both read 0 and both insert. The lock lasts
    // until the transaction ends, so on a server the caller needs one open around this function.
    if (taxed && c.isServer())
        c.execute(QStringLiteral("LOCK TABLE tax_categories IN EXCLUSIVE MODE"));
    // Testing taxed first keeps the count from running on a table that is not there. A single
    // existing row is enough to skip all three treatments.
    if (taxed && c.scalar(QStringLiteral("SELECT COUNT(*) FROM tax_categories")).toLongLong() == 0) {
        // Only the standard treatment carries a rate, together with the day it starts; the other
        // two pass none.
        Ops::addTaxCategory(c, Tax::standardName, Tax::Treatment::Standard,
                            Tax::Rate{Tax::standardRate, QDate(2005, 7, 1)});
        Ops::addTaxCategory(c, Tax::zeroRatedName, Tax::Treatment::ZeroRated, std::nullopt);
        Ops::addTaxCategory(c, Tax::exemptName, Tax::Treatment::Exempt, std::nullopt);
    }
    // Each row is key, value and type name in that order, all as text, because the loop below
    // reads them by index.
    const QList<QStringList> rows{{"currency", "UGX", "string"},
                                  {"lowStockThreshold", "10", "int"},
                                  {"expiryWarningDays", "30", "int"},
                                  {"companyName", CompanyDefaults::fixedName, "string"},
                                  {"companyAddress", CompanyDefaults::fixedAddress, "string"},
                                  {"companyPhone", CompanyDefaults::fixedPhone, "string"},
                                  {"companyEmail", CompanyDefaults::email, "string"}};
    for (const QStringList& row : rows)
        Ops::setSetting(c, row[0], row[1], row[2]);
    seedDispensingLists(c);
}

void seedDispensingLists(Connection& c)
{
    // Leaves before the counts below, which would fail on a database without these tables.
    if (!DispensingSchema::isKept(c))
        return;
    // Once, when the classes are still empty: a pharmacy always keeps at least one class (the last
    // cannot be deleted), so its own lists are never replaced by these.
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM legal_classes")).toLongLong() > 0)
        return;
    int position = 0;
    for (const DispensingSchema::DefaultClass& legalClass : DispensingSchema::ugandaClasses())
        c.execute(
            QStringLiteral("INSERT INTO legal_classes (name, prescription_only, position) VALUES (?, ?, ?)"),
            {QString::fromUtf8(legalClass.name), legalClass.prescriptionOnly ? 1 : 0, ++position});
    // Reached only when the classes were empty too. A pharmacy that has classes but has cleared
    // its shorthand therefore does not get the defaults back.
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM direction_shorthand")).toLongLong() > 0)
        return;
    for (const DispensingSchema::DefaultShorthand& entry : DispensingSchema::defaultShorthand())
        c.execute(QStringLiteral("INSERT INTO direction_shorthand (code, meaning) VALUES (?, ?)"),
                  {QString::fromUtf8(entry.code), QString::fromUtf8(entry.meaning)});
}

} // namespace Seeding
