#include "services/settings_service.h"

#include "platform/preference_store.h"
#include "util/futures.h"

namespace {

enum class Kind { Text, Flag, Integer };

struct Key {
    const char* preference;
    const char* mapKey;
    Kind kind;
    QVariant fallback;
};

const QList<Key>& companyKeys()
{
    static const QList<Key> keys{
        {"company_name", "companyName", Kind::Text, QStringLiteral("Quorvel Pharmacy")},
        {"company_address", "address", Kind::Text, QStringLiteral("P.O. Box 123, Kampala, Uganda")},
        {"company_phone", "phone", Kind::Text, QStringLiteral("+256 700 123 456")},
        {"company_email", "email", Kind::Text, SettingsService::defaultCompanyEmail},
        {"company_tin", "tin", Kind::Text, QStringLiteral("UG1234567890")},
        {"company_registration", "registration", Kind::Text, QStringLiteral("BN123456789")},
        {"company_slogan", "slogan", Kind::Text, QStringLiteral("Your Health, Our Priority")}};
    return keys;
}

const QList<Key>& systemKeys()
{
    static const QList<Key> keys{{"currency", "currency", Kind::Text, QStringLiteral("UGX")},
                                 {"date_format", "dateFormat", Kind::Text, QStringLiteral("DD/MM/YYYY")},
                                 {"theme", "theme", Kind::Text, QStringLiteral("Light")},
                                 {"notifications", "notifications", Kind::Flag, true},
                                 {"auto_backup", "autoBackup", Kind::Flag, false},
                                 {"backup_frequency", "backupFrequency", Kind::Integer, qint64(7)}};
    return keys;
}

const QList<Key>& receiptKeys()
{
    static const QList<Key> keys{
        {"print_logo", "printLogo", Kind::Flag, true},
        {"print_slogan", "printSlogan", Kind::Flag, true},
        {"print_tin", "printTin", Kind::Flag, false},
        {"receipt_footer", "receiptFooter", Kind::Text, QStringLiteral("Thank you for your purchase!")}};
    return keys;
}

QFuture<QVariantMap> readGroup(PreferenceStore& store, const QList<Key>& keys)
{
    try {
        QVariantMap map;
        for (const Key& key : keys) {
            const QString name = QString::fromLatin1(key.preference);
            QVariant value;
            switch (key.kind) {
            case Kind::Text:
                if (auto v = store.readString(name))
                    value = *v;
                break;
            case Kind::Flag:
                if (auto v = store.readBool(name))
                    value = *v;
                break;
            case Kind::Integer:
                if (auto v = store.readInt(name))
                    value = *v;
                break;
            }
            map.insert(QString::fromLatin1(key.mapKey), value.isValid() ? value : key.fallback);
        }
        return futures::ready(map);
    } catch (const std::exception& e) {
        return futures::failed<QVariantMap>(DatabaseError(QString::fromStdString(e.what())));
    }
}

// Writes the values in the group's key order; a failure leaves the earlier keys written.
QFuture<void> writeGroup(PreferenceStore& store, const QList<Key>& keys, const QVariantList& values)
{
    try {
        for (int i = 0; i < keys.size(); ++i) {
            const QString name = QString::fromLatin1(keys[i].preference);
            switch (keys[i].kind) {
            case Kind::Text:
                store.writeString(name, values[i].toString());
                break;
            case Kind::Flag:
                store.writeBool(name, values[i].toBool());
                break;
            case Kind::Integer:
                store.writeInt(name, values[i].toLongLong());
                break;
            }
        }
        return futures::readyVoid();
    } catch (const std::exception& e) {
        return futures::failed<void>(DatabaseError(QString::fromStdString(e.what())));
    }
}

} // namespace

QFuture<QVariantMap> SettingsService::getCompanySettings(PreferenceStore& store) { return readGroup(store, companyKeys()); }
QFuture<QVariantMap> SettingsService::getSystemSettings(PreferenceStore& store) { return readGroup(store, systemKeys()); }
QFuture<QVariantMap> SettingsService::getReceiptSettings(PreferenceStore& store) { return readGroup(store, receiptKeys()); }

QFuture<void> SettingsService::saveCompanySettings(PreferenceStore& store, const QString& companyName,
                                                   const QString& address, const QString& phone, const QString& email,
                                                   const QString& tin, const QString& registration,
                                                   const QString& slogan)
{
    return writeGroup(store, companyKeys(), {companyName, address, phone, email, tin, registration, slogan});
}

QFuture<void> SettingsService::saveSystemSettings(PreferenceStore& store, const QString& currency,
                                                  const QString& dateFormat, const QString& theme, bool notifications,
                                                  bool autoBackup, qint64 backupFrequency)
{
    return writeGroup(store, systemKeys(), {currency, dateFormat, theme, notifications, autoBackup, backupFrequency});
}

QFuture<void> SettingsService::saveReceiptSettings(PreferenceStore& store, bool printLogo, bool printSlogan,
                                                   bool printTin, const QString& receiptFooter)
{
    return writeGroup(store, receiptKeys(), {printLogo, printSlogan, printTin, receiptFooter});
}

QFuture<QString> SettingsService::getBackupLocation(PreferenceStore& store)
{
    try {
        return futures::ready(store.readString(backupLocationKey).value_or(QString()));
    } catch (const std::exception& e) {
        return futures::failed<QString>(DatabaseError(QString::fromStdString(e.what())));
    }
}

QFuture<void> SettingsService::saveBackupLocation(PreferenceStore& store, const QString& folder)
{
    try {
        store.writeString(backupLocationKey, folder);
        return futures::readyVoid();
    } catch (const std::exception& e) {
        return futures::failed<void>(DatabaseError(QString::fromStdString(e.what())));
    }
}
