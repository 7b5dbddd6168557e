#include "database/seeding.h"
#include "database/password_hash.h"

#include "database/company_defaults.h"
#include "database/operations.h"

namespace Seeding {

const QStringList& defaultCategoryNames()
{
    static const QStringList names{
        "Antibiotics", "Analgesics", "Chronic Care", "Hormonal",  "Vitamins & Supplements",
        "First Aid",   "Skin Care",  "Respiratory",  "Digestive", "Cardiovascular"};
    return names;
}

void initializeDefaultData(Connection& c, const QString& adminPassword)
{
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
        if (!exists)
            Ops::insert(c,
                        DrugCategoriesCompanion{
                            .name = name, .description = std::optional(name + QStringLiteral(" medicines"))});
    }
    const QList<QStringList> rows{{"currency", "UGX", "string"},
                                  {"lowStockThreshold", "10", "int"},
                                  {"expiryWarningDays", "30", "int"},
                                  {"companyName", CompanyDefaults::fixedName, "string"},
                                  {"companyAddress", CompanyDefaults::fixedAddress, "string"},
                                  {"companyPhone", CompanyDefaults::fixedPhone, "string"},
                                  {"companyEmail", CompanyDefaults::email, "string"}};
    for (const QStringList& row : rows)
        Ops::setSetting(c, row[0], row[1], row[2]);
}

} // namespace Seeding
