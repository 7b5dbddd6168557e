#pragma once

#include "database/record_fields.h"

#include <QDateTime>
#include <QString>
#include <optional>

// The records of the eight tables: for each, its field list (once, in column order; see
// record_fields.h for the form of an entry), the immutable row record, and the partial record
// whose every field is absent (std::nullopt) or present (for a nullable column the present value
// may itself be empty: a present NULL).
//
// A field added later goes at the end of its list with `.since` set to the version whose
// migration step adds it; the step adds the column as described (Migrations::Change::column).

// clang-format off

#define QUORVEL_USER_FIELDS(F)                                                                               \
    F(qint64, id, 0, .name = "id", .constraint = "PRIMARY KEY AUTOINCREMENT")                                \
    F(QString, username, {}, .name = "username", .constraint = "UNIQUE", .required = true, .minLength = 3,   \
      .maxLength = 50)                                                                                       \
    F(QString, password, {}, .name = "password", .required = true) /* a salted hash, never shown */           \
    F(QString, fullName, {}, .name = "full_name", .required = true, .minLength = 2, .maxLength = 100)       \
    F(QString, email, {}, .name = "email", .required = true, .minLength = 5, .maxLength = 100)              \
    F(QString, phone, {}, .name = "phone", .required = true, .minLength = 10, .maxLength = 20)              \
    F(QString, role, {}, .name = "role", .required = true, .minLength = 1, .maxLength = 20)                 \
    F(bool, isActive, true, .name = "is_active", .byDefault = ColumnDefault::Initial)                        \
    F(QDateTime, createdAt, {}, .name = "created_at", .byDefault = ColumnDefault::Now)                       \
    F(std::optional<QDateTime>, lastLogin, {}, .name = "last_login")

#define QUORVEL_DRUG_CATEGORY_FIELDS(F)                                                                      \
    F(qint64, id, 0, .name = "id", .constraint = "PRIMARY KEY AUTOINCREMENT")                                \
    F(QString, name, {}, .name = "name", .constraint = "UNIQUE", .required = true, .minLength = 2,           \
      .maxLength = 100)                                                                                      \
    F(std::optional<QString>, description, {}, .name = "description")                                       \
    F(QDateTime, createdAt, {}, .name = "created_at", .byDefault = ColumnDefault::Now)

// One stock item: a batch with its own prices, quantity and expiry date. `name` is not unique:
// the same drug appears once per batch. `quantity` counts the base unit `unit` (tablet, ml,
// piece), and `buying_price` and `selling_price` are the prices of one; the packs above it follow
// at the end. Beside the file format each field says how the drug editor, the catalogue import
// and export and the inventory table show it.
#define QUORVEL_DRUG_FIELDS(F)                                                                               \
    F(qint64, id, 0, .name = "id", .constraint = "PRIMARY KEY AUTOINCREMENT")                                \
    F(QString, name, {}, .name = "name", .required = true, .minLength = 2, .maxLength = 200,                 \
      .label = "Drug Name", .heading = "Name",                                                               \
      .aliases = {"drugname", "drug", "product", "productname", "item", "itemname", "brandname", "brand",     \
                  "medicine", "medicinename"},                                                               \
      .editor = EditorRule::Line, .missing = "Please enter drug name", .formRow = 10, .place = 10,           \
      .inTable = true)                                                                                       \
    F(std::optional<QString>, genericName, {}, .name = "generic_name",                                       \
      .label = "Generic Name", .heading = "Generic Name", .aliases = {"generic", "inn", "activeingredient"},  \
      .editor = EditorRule::Line, .formRow = 10, .place = 20)                                                \
    F(qint64, categoryId, 0, .name = "category_id", .constraint = "REFERENCES drug_categories (id)",         \
      .required = true,                                                                                      \
      .label = "Category", .heading = "Category", .aliases = {"categoryname", "drugcategory", "class", "group"}, \
      .editor = EditorRule::Pick, .missing = "Please select a category", .formRow = 20, .place = 30)        \
    F(QString, batchNumber, {}, .name = "batch_number", .required = true, .minLength = 1, .maxLength = 50,   \
      .label = "Batch Number", .heading = "Batch No.",                                                       \
      .aliases = {"batch", "batchnumber", "batchnr", "lot", "lotno", "lotnumber"},                           \
      .editor = EditorRule::Line, .missing = "Please enter batch number", .formRow = 20, .place = 40,        \
      .inTable = true)                                                                                       \
    F(double, buyingPrice, 0, .name = "buying_price", .required = true,                                      \
      .label = "Buying Price (UGX)", .heading = "Buying Price",                                              \
      .aliases = {"cost", "costprice", "unitcost", "purchaseprice", "buyprice", "buying"},                   \
      .editor = EditorRule::Money, .missing = "Please enter buying price", .formRow = 40, .place = 80,       \
      .inTable = true)                                                                                       \
    F(double, sellingPrice, 0, .name = "selling_price", .required = true,                                    \
      .label = "Selling Price (UGX)", .heading = "Selling Price",                                            \
      .aliases = {"price", "saleprice", "retailprice", "sellprice", "unitprice", "selling"},                 \
      .editor = EditorRule::Money, .missing = "Please enter selling price", .formRow = 40, .place = 90,      \
      .inTable = true)                                                                                       \
    F(qint64, quantity, 0, .name = "quantity", .required = true,                                             \
      .label = "Quantity", .heading = "Quantity",                                                            \
      .aliases = {"qty", "stock", "instock", "onhand", "qtyonhand", "quantityonhand", "stockqty",            \
                  "stockquantity", "units"},                                                                 \
      .editor = EditorRule::WholeNumber, .missing = "Please enter quantity", .formRow = 30, .place = 50,     \
      .inTable = true)                                                                                       \
    F(qint64, reorderLevel, 10, .name = "reorder_level", .byDefault = ColumnDefault::Initial,                \
      .label = "Reorder Level", .heading = "Reorder Level",                                                  \
      .aliases = {"reorder", "reorderpoint", "reorderqty", "minstock", "minimumstock", "minqty", "minlevel"}, \
      .editor = EditorRule::WholeNumber, .formRow = 30, .place = 70)                                         \
    F(QDateTime, expiryDate, {}, .name = "expiry_date", .required = true,                                    \
      .label = "Expiry Date", .heading = "Expiry Date",                                                      \
      .aliases = {"expiry", "expires", "expiration", "expirationdate", "exp", "expdate", "bestbefore",       \
                  "useby"},                                                                                  \
      .editor = EditorRule::Date, .missing = "Please select expiry date", .formRow = 50, .place = 100,       \
      .inTable = true)                                                                                       \
    F(QString, supplier, {}, .name = "supplier", .required = true, .minLength = 2, .maxLength = 200,         \
      .label = "Supplier", .heading = "Supplier",                                                            \
      .aliases = {"suppliername", "vendor", "vendorname", "distributor"},                                    \
      .editor = EditorRule::Line, .missing = "Please enter supplier name", .formRow = 60, .place = 110,      \
      .inTable = true)                                                                                       \
    F(std::optional<QString>, supplierContact, {}, .name = "supplier_contact",                               \
      .label = "Supplier Contact", .heading = "Supplier Contact",                                            \
      .aliases = {"supplierphone", "suppliertel", "suppliertelephone", "supplieremail", "contact",           \
                  "vendorcontact"},                                                                          \
      .editor = EditorRule::Line, .formRow = 60, .place = 120)                                               \
    F(QString, unit, QStringLiteral("piece"), .name = "unit", .byDefault = ColumnDefault::Initial,           \
      .label = "Unit", .heading = "Unit", .aliases = {"uom", "unitofmeasure", "unitofmeasurement", "packunit"}, \
      .editor = EditorRule::Choice, .choices = {"piece", "tablet", "capsule", "ml", "sachet", "bottle", "tube",  \
                                               "vial", "ampoule", "box", "strip", "pack"},                   \
      .formRow = 30,                                                                                         \
      .place = 60, .inTable = true)                                                                          \
    F(std::optional<QString>, barcode, {}, .name = "barcode",                                                \
      .label = "Barcode", .heading = "Barcode", .aliases = {"ean", "ean13", "upc", "gtin", "barcodenumber"}, \
      .editor = EditorRule::Line, .formRow = 50, .place = 130)                                               \
    F(QDateTime, createdAt, {}, .name = "created_at", .byDefault = ColumnDefault::Now)                       \
    F(QDateTime, updatedAt, {}, .name = "updated_at", .byDefault = ColumnDefault::Now)                       \
    QUORVEL_DRUG_PACK_FIELDS(F, 1, 70, 140)                                                                  \
    QUORVEL_DRUG_PACK_FIELDS(F, 2, 72, 150)                                                                  \
    QUORVEL_DRUG_PACK_FIELDS(F, 3, 74, 160)                                                                     \
    /* The supplier record of the batch, named by its supplier text (version 5): set by the */                \
    /* operations that write the text, never entered. */                                                   \
    F(std::optional<qint64>, supplierId, {}, .name = "supplier_id", .constraint = "REFERENCES suppliers (id)", \
      .since = 5) \
    /* VAT: none picked sells at the first standard category's rate (database/tax_rules.h) */               \
    F(std::optional<qint64>, taxCategoryId, {}, .name = "tax_category_id",                                  \
      .constraint = "REFERENCES tax_categories (id)", .since = 7, .label = "Tax Category",                  \
      .heading = "Tax Category", .aliases = {"taxcategory", "vatcategory", "vat", "tax", "vatclass"},        \
      .editor = EditorRule::Pick, .formRow = 40, .place = 95) \
    F(std::optional<QString>, ndaNumber, {}, .name = "nda_number", .maxLength = 40,                          \
      .since = SchemaVersions::dispensing, .label = "NDA Registration Number", .heading = "NDA Reg. No.",    \
      .aliases = {"nda", "ndanumber", "ndaregistrationnumber"}, .editor = EditorRule::Line, .formRow = 15,   \
      .place = 25)                                                                                           \
    /* one of the pharmacy's legal classes (legal_classes), by name; the editor offers the list */          \
    F(std::optional<QString>, legalClass, {}, .name = "legal_class", .maxLength = 60,                        \
      .since = SchemaVersions::dispensing, .label = "Legal Class", .heading = "Legal Class",                 \
      .aliases = {"legalclass", "drugschedule", "schedule", "poisonsschedule", "ndaclass"},                  \
      .editor = EditorRule::Choice, .formRow = 15, .place = 24)                                              \
    /* kept in the classified drugs book, with a running balance */                                        \
    F(bool, registerDrug, false, .name = "register_drug", .byDefault = ColumnDefault::Initial,               \
      .since = SchemaVersions::dispensing, .label = "Register Drug (classified drugs book)",                 \
      .heading = "Register Drug", .aliases = {"register", "classifiedregister", "inregister", "controlled"}, \
      .editor = EditorRule::Check, .formRow = 17, .place = 28)                                               \
    F(std::optional<QString>, strength, {}, .name = "strength", .maxLength = 40,                             \
      .since = SchemaVersions::dispensing, .label = "Strength", .heading = "Strength",                       \
      .aliases = {"potency", "dosestrength", "drugstrength"}, .editor = EditorRule::Line, .formRow = 16,     \
      .place = 26)                                                                                           \
    F(std::optional<QString>, doseForm, {}, .name = "dose_form", .maxLength = 40,                            \
      .since = SchemaVersions::dispensing, .label = "Dose Form", .heading = "Dose Form",                     \
      .aliases = {"form", "dosageform", "formulation", "pharmaceuticalform"}, .editor = EditorRule::Choice,  \
      .choices = {"Tablet", "Capsule", "Syrup", "Suspension", "Solution", "Injection", "Cream", "Ointment",   \
                  "Gel", "Drops", "Inhaler", "Suppository", "Pessary", "Sachet", "Patch"},                    \
      .formRow = 16, .place = 27)                                                                            \
    /* printed on the dispensing label ("May cause drowsiness") */                                          \
    F(std::optional<QString>, labelWarning, {}, .name = "label_warning", .maxLength = 200,                   \
      .since = SchemaVersions::dispensing, .label = "Label Warning", .heading = "Label Warning",             \
      .aliases = {"warning", "cautionarylabel", "caution", "labelcaution"}, .editor = EditorRule::Line,      \
      .formRow = 90, .place = 180)                                                                           \
    /* names the pharmacy gives, separated by commas: the till warns of two lines of one group */          \
    F(std::optional<QString>, interactionGroups, {}, .name = "interaction_groups", .maxLength = 300,         \
      .since = SchemaVersions::dispensing, .label = "Interaction Groups", .heading = "Interaction Groups",   \
      .aliases = {"interactions", "interactiongroup"}, .editor = EditorRule::Line, .formRow = 95,            \
      .place = 190)                                                                                          \
    /* and of a patient's allergy that matches one of these */                                             \
    F(std::optional<QString>, allergyClasses, {}, .name = "allergy_classes", .maxLength = 300,               \
      .since = SchemaVersions::dispensing, .label = "Allergy Classes", .heading = "Allergy Classes",         \
      .aliases = {"allergy", "allergyclass", "allergens"}, .editor = EditorRule::Line, .formRow = 95,        \
      .place = 200)

// One pack level N (1 to 3) above the drug's base unit (`unit`, the unit its quantity counts): its
// name ("strip", "box"), its size in base units, its own barcode, its selling price, and the markup
// (a discount when negative) in percent over the base price times the size from which the price
// follows, or none for a price set by hand. Levels are filled from 1 with rising sizes; PackLevels
// (database/pack_levels.h) reads and checks them.
#define QUORVEL_DRUG_PACK_FIELDS(F, N, ROW, PLACE)                                                           \
    F(std::optional<QString>, pack##N##Name, {}, .name = "pack" #N "_name", .maxLength = 30, .since = 4,     \
      .label = "Pack " #N " Name", .heading = "Pack " #N " Name", .aliases = {"pack" #N, "pack" #N "unit"},  \
      .editor = EditorRule::Line, .formRow = ROW, .place = PLACE)                                            \
    F(std::optional<qint64>, pack##N##Size, {}, .name = "pack" #N "_size", .since = 4,                       \
      .label = "Pack " #N " Size", .heading = "Pack " #N " Size",                                            \
      .aliases = {"pack" #N "units", "pack" #N "factor", "pack" #N "qty", "unitsperpack" #N},                \
      .editor = EditorRule::WholeNumber, .formRow = ROW, .place = PLACE + 1)                                 \
    F(std::optional<QString>, pack##N##Barcode, {}, .name = "pack" #N "_barcode", .since = 4,                \
      .label = "Pack " #N " Barcode", .heading = "Pack " #N " Barcode", .aliases = {"pack" #N "ean"},        \
      .editor = EditorRule::Line, .formRow = ROW, .place = PLACE + 2)                                        \
    F(std::optional<double>, pack##N##Price, {}, .name = "pack" #N "_price", .since = 4,                     \
      .label = "Pack " #N " Price (UGX)", .heading = "Pack " #N " Price",                                    \
      .aliases = {"pack" #N "sellingprice"}, .editor = EditorRule::Money, .formRow = ROW + 1,                \
      .place = PLACE + 3)                                                                                    \
    F(std::optional<double>, pack##N##Markup, {}, .name = "pack" #N "_markup", .since = 4,                   \
      .label = "Pack " #N " Markup (%)", .heading = "Pack " #N " Markup",                                    \
      .aliases = {"pack" #N "discount"}, .editor = EditorRule::Percent, .formRow = ROW + 1,                  \
      .place = PLACE + 4)

#define QUORVEL_SALE_FIELDS(F)                                                                               \
    F(qint64, id, 0, .name = "id", .constraint = "PRIMARY KEY AUTOINCREMENT")                                \
    F(QString, receiptNumber, {}, .name = "receipt_number", .constraint = "UNIQUE", .required = true)        \
    F(double, totalAmount, 0, .name = "total_amount", .required = true)                                      \
    F(double, discount, 0, .name = "discount", .byDefault = ColumnDefault::Initial)                          \
    F(double, finalAmount, 0, .name = "final_amount", .required = true)                                      \
    F(QString, paymentMethod, {}, .name = "payment_method", .required = true)                                \
    /* As long as a receipt has room for: an account's name, a phone number */                               \
    F(std::optional<QString>, customerName, {}, .name = "customer_name", .maxLength = 100)                   \
    F(std::optional<QString>, customerPhone, {}, .name = "customer_phone", .maxLength = 20)                  \
    F(qint64, cashierId, 0, .name = "cashier_id", .constraint = "REFERENCES users (id)", .required = true)   \
    F(QDateTime, saleDate, {}, .name = "sale_date", .byDefault = ColumnDefault::Now)                         \
    F(bool, isCancelled, false, .name = "is_cancelled", .byDefault = ColumnDefault::Initial)                 \
    /* the patient the sale is for (patients), when the till names one */                                  \
    F(std::optional<qint64>, patientId, {}, .name = "patient_id", .constraint = "REFERENCES patients (id)",  \
      .since = SchemaVersions::dispensing)

// One cart line of a sale; the drug's name and batch are copied at sale time. `quantity` counts
// base units and `unit_price` is the price of one of them, so that quantity x unit price is the
// line's total whatever it was sold in. A line of a drug with packs keeps its base unit's name
// (`unit`), and a line sold in a pack the pack's name and size: "2 strips (20 tab)" is pack_name
// "strip", pack_size 10, quantity 20. All three are NULL on lines of drugs without packs.
#define QUORVEL_SALE_ITEM_FIELDS(F)                                                                          \
    F(qint64, id, 0, .name = "id", .constraint = "PRIMARY KEY AUTOINCREMENT")                                \
    F(qint64, saleId, 0, .name = "sale_id", .constraint = "REFERENCES sales (id)", .required = true)         \
    F(qint64, drugId, 0, .name = "drug_id", .constraint = "REFERENCES drugs (id)", .required = true)         \
    F(QString, drugName, {}, .name = "drug_name", .required = true)                                          \
    F(QString, batchNumber, {}, .name = "batch_number", .required = true)                                    \
    F(qint64, quantity, 0, .name = "quantity", .required = true)                                             \
    F(double, unitPrice, 0, .name = "unit_price", .required = true)                                          \
    F(double, totalPrice, 0, .name = "total_price", .required = true)                                        \
    F(QDateTime, createdAt, {}, .name = "created_at", .byDefault = ColumnDefault::Now)                       \
    F(std::optional<QString>, unit, {}, .name = "unit", .since = 4)                                          \
    F(std::optional<QString>, packName, {}, .name = "pack_name", .since = 4)                                 \
    F(std::optional<qint64>, packSize, {}, .name = "pack_size", .since = 4) \
    /* VAT as at the sale: null for a pharmacy that was not VAT-registered then */                          \
    F(std::optional<qint64>, taxCategoryId, {}, .name = "tax_category_id", .since = 7)                       \
    F(std::optional<double>, taxRate, {}, .name = "tax_rate", .since = 7)                                    \
    F(std::optional<double>, taxAmount, {}, .name = "tax_amount", .since = 7)                                \
    F(std::optional<double>, discountShare, {}, .name = "discount_share", .since = 7)

#define QUORVEL_STOCK_MOVEMENT_FIELDS(F)                                                                     \
    F(qint64, id, 0, .name = "id", .constraint = "PRIMARY KEY AUTOINCREMENT")                                \
    F(qint64, drugId, 0, .name = "drug_id", .constraint = "REFERENCES drugs (id)", .required = true)         \
    F(QString, movementType, {}, .name = "movement_type", .required = true)                                  \
    F(qint64, quantity, 0, .name = "quantity", .required = true)                                             \
    F(qint64, previousStock, 0, .name = "previous_stock", .required = true)                                  \
    F(qint64, newStock, 0, .name = "new_stock", .required = true)                                            \
    F(std::optional<QString>, reason, {}, .name = "reason")                                                  \
    F(qint64, userId, 0, .name = "user_id", .constraint = "REFERENCES users (id)", .required = true)         \
    F(QDateTime, movementDate, {}, .name = "movement_date", .byDefault = ColumnDefault::Now)

#define QUORVEL_ACTIVITY_LOG_FIELDS(F)                                                                       \
    F(qint64, id, 0, .name = "id", .constraint = "PRIMARY KEY AUTOINCREMENT")                                \
    F(qint64, userId, 0, .name = "user_id", .constraint = "REFERENCES users (id)", .required = true)         \
    F(QString, action, {}, .name = "action", .required = true)                                               \
    F(QString, module, {}, .name = "module", .required = true)                                               \
    F(std::optional<QString>, details, {}, .name = "details")                                                \
    F(std::optional<QString>, ipAddress, {}, .name = "ip_address")                                           \
    F(QDateTime, timestamp, {}, .name = "timestamp", .byDefault = ColumnDefault::Now)

#define QUORVEL_SETTING_FIELDS(F)                                                                            \
    F(qint64, id, 0, .name = "id", .constraint = "PRIMARY KEY AUTOINCREMENT")                                \
    F(QString, key, {}, .name = "key", .constraint = "UNIQUE", .required = true)                             \
    F(QString, value, {}, .name = "value", .required = true)                                                 \
    F(QString, type, {}, .name = "type", .required = true)                                                   \
    F(QDateTime, updatedAt, {}, .name = "updated_at", .byDefault = ColumnDefault::Now)

// clang-format on

struct UsersCompanion;
struct DrugCategoriesCompanion;
struct DrugsCompanion;
struct SalesCompanion;
struct SaleItemsCompanion;
struct StockMovementsCompanion;
struct ActivityLogsCompanion;
struct SettingsCompanion;

// ---- Row records: one immutable value per table row, fields in column order. ----

struct User {
    QUORVEL_RECORD(User, UsersCompanion, QUORVEL_USER_FIELDS)
};

struct DrugCategory {
    QUORVEL_RECORD(DrugCategory, DrugCategoriesCompanion, QUORVEL_DRUG_CATEGORY_FIELDS)
};

struct Drug {
    QUORVEL_RECORD(Drug, DrugsCompanion, QUORVEL_DRUG_FIELDS)
};

struct Sale {
    QUORVEL_RECORD(Sale, SalesCompanion, QUORVEL_SALE_FIELDS)
};

struct SaleItem {
    QUORVEL_RECORD(SaleItem, SaleItemsCompanion, QUORVEL_SALE_ITEM_FIELDS)
};

struct StockMovement {
    QUORVEL_RECORD(StockMovement, StockMovementsCompanion, QUORVEL_STOCK_MOVEMENT_FIELDS)
};

struct ActivityLog {
    QUORVEL_RECORD(ActivityLog, ActivityLogsCompanion, QUORVEL_ACTIVITY_LOG_FIELDS)
};

struct Setting {
    QUORVEL_RECORD(Setting, SettingsCompanion, QUORVEL_SETTING_FIELDS)
};

// Records hold only Qt's implicitly shared values and optionals of them, which may be moved in
// memory as bytes. Saying so lets a QList of 500,000 rows grow by reallocating its block instead of
// moving every row one by one.
Q_DECLARE_TYPEINFO(User, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(DrugCategory, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(Drug, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(Sale, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(SaleItem, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(StockMovement, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(ActivityLog, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(Setting, Q_RELOCATABLE_TYPE);

size_t qHash(const User& r, size_t seed = 0);
size_t qHash(const DrugCategory& r, size_t seed = 0);
size_t qHash(const Drug& r, size_t seed = 0);
size_t qHash(const Sale& r, size_t seed = 0);
size_t qHash(const SaleItem& r, size_t seed = 0);
size_t qHash(const StockMovement& r, size_t seed = 0);
size_t qHash(const ActivityLog& r, size_t seed = 0);
size_t qHash(const Setting& r, size_t seed = 0);

// ---- Partial records: every field absent (std::nullopt) or present. ----

struct UsersCompanion {
    QUORVEL_COMPANION(User, UsersCompanion, QUORVEL_USER_FIELDS)
};

struct DrugCategoriesCompanion {
    QUORVEL_COMPANION(DrugCategory, DrugCategoriesCompanion, QUORVEL_DRUG_CATEGORY_FIELDS)
};

struct DrugsCompanion {
    QUORVEL_COMPANION(Drug, DrugsCompanion, QUORVEL_DRUG_FIELDS)

    // A copy with updatedAt replaced and every other field kept.
    DrugsCompanion withUpdatedAt(const QDateTime& moment) const
    {
        DrugsCompanion copy = *this;
        copy.updatedAt = moment;
        return copy;
    }
};

struct SalesCompanion {
    QUORVEL_COMPANION(Sale, SalesCompanion, QUORVEL_SALE_FIELDS)
};

struct SaleItemsCompanion {
    QUORVEL_COMPANION(SaleItem, SaleItemsCompanion, QUORVEL_SALE_ITEM_FIELDS)
};

struct StockMovementsCompanion {
    QUORVEL_COMPANION(StockMovement, StockMovementsCompanion, QUORVEL_STOCK_MOVEMENT_FIELDS)
};

struct ActivityLogsCompanion {
    QUORVEL_COMPANION(ActivityLog, ActivityLogsCompanion, QUORVEL_ACTIVITY_LOG_FIELDS)
};

struct SettingsCompanion {
    QUORVEL_COMPANION(Setting, SettingsCompanion, QUORVEL_SETTING_FIELDS)
};
