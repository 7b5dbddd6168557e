#pragma once

#include "database/schema.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <optional>

class Row;

// ---- Row records: one immutable value per table row, fields in column order. ----

struct User {
    qint64 id = 0;
    QString username;
    QString password; // SHA-256 hex, never shown
    QString fullName;
    QString email;
    QString phone;
    QString role;
    bool isActive = true;
    QDateTime createdAt;
    std::optional<QDateTime> lastLogin;

    bool operator==(const User&) const = default;
    static const TableInfo& table() { return Schema::users(); }
    static User fromRow(const Row& row);
};

struct DrugCategory {
    qint64 id = 0;
    QString name;
    std::optional<QString> description;
    QDateTime createdAt;

    bool operator==(const DrugCategory&) const = default;
    static const TableInfo& table() { return Schema::drugCategories(); }
    static DrugCategory fromRow(const Row& row);
};

struct Drug {
    qint64 id = 0;
    QString name;
    std::optional<QString> genericName;
    qint64 categoryId = 0;
    QString batchNumber;
    double buyingPrice = 0;
    double sellingPrice = 0;
    qint64 quantity = 0;
    qint64 reorderLevel = 10;
    QDateTime expiryDate;
    QString supplier;
    std::optional<QString> supplierContact;
    QString unit = QStringLiteral("piece");
    std::optional<QString> barcode;
    QDateTime createdAt;
    QDateTime updatedAt;

    bool operator==(const Drug&) const = default;
    static const TableInfo& table() { return Schema::drugs(); }
    static Drug fromRow(const Row& row);
};

struct Sale {
    qint64 id = 0;
    QString receiptNumber;
    double totalAmount = 0;
    double discount = 0;
    double finalAmount = 0;
    QString paymentMethod;
    std::optional<QString> customerName;
    std::optional<QString> customerPhone;
    qint64 cashierId = 0;
    QDateTime saleDate;
    bool isCancelled = false;

    bool operator==(const Sale&) const = default;
    static const TableInfo& table() { return Schema::sales(); }
    static Sale fromRow(const Row& row);
};

struct SaleItem {
    qint64 id = 0;
    qint64 saleId = 0;
    qint64 drugId = 0;
    QString drugName;
    QString batchNumber;
    qint64 quantity = 0;
    double unitPrice = 0;
    double totalPrice = 0;
    QDateTime createdAt;

    bool operator==(const SaleItem&) const = default;
    static const TableInfo& table() { return Schema::saleItems(); }
    static SaleItem fromRow(const Row& row);
};

struct StockMovement {
    qint64 id = 0;
    qint64 drugId = 0;
    QString movementType;
    qint64 quantity = 0;
    qint64 previousStock = 0;
    qint64 newStock = 0;
    std::optional<QString> reason;
    qint64 userId = 0;
    QDateTime movementDate;

    bool operator==(const StockMovement&) const = default;
    static const TableInfo& table() { return Schema::stockMovements(); }
    static StockMovement fromRow(const Row& row);
};

struct ActivityLog {
    qint64 id = 0;
    qint64 userId = 0;
    QString action;
    QString module;
    std::optional<QString> details;
    std::optional<QString> ipAddress;
    QDateTime timestamp;

    bool operator==(const ActivityLog&) const = default;
    static const TableInfo& table() { return Schema::activityLogs(); }
    static ActivityLog fromRow(const Row& row);
};

struct Setting {
    qint64 id = 0;
    QString key;
    QString value;
    QString type;
    QDateTime updatedAt;

    bool operator==(const Setting&) const = default;
    static const TableInfo& table() { return Schema::settings(); }
    static Setting fromRow(const Row& row);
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
// For a nullable column the present value may itself be empty (present null).

template <class T> using Field = std::optional<T>;

// Present column values of a partial record, in column order: (SQL column name, value).
using ColumnValues = QList<QPair<QString, QVariant>>;
// One entry per table column, in column order; std::nullopt marks an absent field.
using FieldValues = QList<std::optional<QVariant>>;

// Shared behaviour of all partial records, over their FieldValues.
namespace Companion {
ColumnValues toColumns(const TableInfo& table, const FieldValues& values);
// The textual form, e.g. UsersCompanion(id: Value.absent(), username: Value(admin), ...).
// The password is always masked.
QString toString(const QString& name, const TableInfo& table, const FieldValues& values);
} // namespace Companion

#define QUORVEL_COMPANION_COMMON(Name, tableFn)                                                              \
    static const TableInfo& table()                                                                          \
    {                                                                                                        \
        return Schema::tableFn();                                                                            \
    }                                                                                                        \
    static QString companionName()                                                                           \
    {                                                                                                        \
        return QStringLiteral(#Name);                                                                        \
    }                                                                                                        \
    FieldValues values() const;                                                                              \
    ColumnValues toColumns() const                                                                           \
    {                                                                                                        \
        return Companion::toColumns(table(), values());                                                      \
    }                                                                                                        \
    QString toString() const                                                                                 \
    {                                                                                                        \
        return Companion::toString(companionName(), table(), values());                                      \
    }

struct UsersCompanion {
    Field<qint64> id;
    Field<QString> username;
    Field<QString> password;
    Field<QString> fullName;
    Field<QString> email;
    Field<QString> phone;
    Field<QString> role;
    Field<bool> isActive;
    Field<QDateTime> createdAt;
    Field<std::optional<QDateTime>> lastLogin;
    QUORVEL_COMPANION_COMMON(UsersCompanion, users)
};

struct DrugCategoriesCompanion {
    Field<qint64> id;
    Field<QString> name;
    Field<std::optional<QString>> description;
    Field<QDateTime> createdAt;
    QUORVEL_COMPANION_COMMON(DrugCategoriesCompanion, drugCategories)
};

struct DrugsCompanion {
    Field<qint64> id;
    Field<QString> name;
    Field<std::optional<QString>> genericName;
    Field<qint64> categoryId;
    Field<QString> batchNumber;
    Field<double> buyingPrice;
    Field<double> sellingPrice;
    Field<qint64> quantity;
    Field<qint64> reorderLevel;
    Field<QDateTime> expiryDate;
    Field<QString> supplier;
    Field<std::optional<QString>> supplierContact;
    Field<QString> unit;
    Field<std::optional<QString>> barcode;
    Field<QDateTime> createdAt;
    Field<QDateTime> updatedAt;
    QUORVEL_COMPANION_COMMON(DrugsCompanion, drugs)

    // A copy with updatedAt replaced and every other field kept.
    DrugsCompanion withUpdatedAt(const QDateTime& moment) const
    {
        DrugsCompanion copy = *this;
        copy.updatedAt = moment;
        return copy;
    }
};

struct SalesCompanion {
    Field<qint64> id;
    Field<QString> receiptNumber;
    Field<double> totalAmount;
    Field<double> discount;
    Field<double> finalAmount;
    Field<QString> paymentMethod;
    Field<std::optional<QString>> customerName;
    Field<std::optional<QString>> customerPhone;
    Field<qint64> cashierId;
    Field<QDateTime> saleDate;
    Field<bool> isCancelled;
    QUORVEL_COMPANION_COMMON(SalesCompanion, sales)
};

struct SaleItemsCompanion {
    Field<qint64> id;
    Field<qint64> saleId;
    Field<qint64> drugId;
    Field<QString> drugName;
    Field<QString> batchNumber;
    Field<qint64> quantity;
    Field<double> unitPrice;
    Field<double> totalPrice;
    Field<QDateTime> createdAt;
    QUORVEL_COMPANION_COMMON(SaleItemsCompanion, saleItems)
};

struct StockMovementsCompanion {
    Field<qint64> id;
    Field<qint64> drugId;
    Field<QString> movementType;
    Field<qint64> quantity;
    Field<qint64> previousStock;
    Field<qint64> newStock;
    Field<std::optional<QString>> reason;
    Field<qint64> userId;
    Field<QDateTime> movementDate;
    QUORVEL_COMPANION_COMMON(StockMovementsCompanion, stockMovements)
};

struct ActivityLogsCompanion {
    Field<qint64> id;
    Field<qint64> userId;
    Field<QString> action;
    Field<QString> module;
    Field<std::optional<QString>> details;
    Field<std::optional<QString>> ipAddress;
    Field<QDateTime> timestamp;
    QUORVEL_COMPANION_COMMON(ActivityLogsCompanion, activityLogs)
};

struct SettingsCompanion {
    Field<qint64> id;
    Field<QString> key;
    Field<QString> value;
    Field<QString> type;
    Field<QDateTime> updatedAt;
    QUORVEL_COMPANION_COMMON(SettingsCompanion, settings)
};

#undef QUORVEL_COMPANION_COMMON
