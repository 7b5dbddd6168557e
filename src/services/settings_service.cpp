#include "services/settings_service.h"
#include "util/formatting.h"

#include "database/company_defaults.h"
#include "database/database_error.h"
#include "platform/preference_store.h"
#include "util/console.h"
#include "util/futures.h"

#include <QScopeGuard>
#include <variant>

namespace {

// One stored setting: its preference key, its key in the group's map (none for a setting kept
// beside the group), the member it fills and its default.
template <class Group> struct Key {
    const char* preference;
    const char* mapKey;
    std::variant<QString Group::*, bool Group::*, qint64 Group::*, ReceiptPaper Group::*> member;
    QVariant fallback;
};

template <class... F> struct Overloaded : F... {
    using F::operator()...;
};
template <class... F> Overloaded(F...) -> Overloaded<F...>; // for compilers without aggregate deduction

// The key table: every stored setting of the three groups, in the order they are read and written.
const QList<Key<CompanySettings>>& companyKeys()
{
    using C = CompanySettings;
    static const QList<Key<C>> keys{
        {"company_name", "companyName", &C::companyName, CompanyDefaults::name},
        {"company_address", "address", &C::address, CompanyDefaults::address},
        {"company_phone", "phone", &C::phone, CompanyDefaults::phone},
        {"company_email", "email", &C::email, CompanyDefaults::email},
        {"company_tin", "tin", &C::tin, CompanyDefaults::tin},
        {"company_registration", "registration", &C::registration, CompanyDefaults::registration},
        {"company_slogan", "slogan", &C::slogan, CompanyDefaults::slogan}};
    return keys;
}

const QList<Key<SystemSettings>>& systemKeys()
{
    using S = SystemSettings;
    static const QList<Key<S>> keys{
        {"currency", "currency", &S::currency, QStringLiteral("UGX")},
        {"date_format", "dateFormat", &S::dateFormat, QStringLiteral("DD/MM/YYYY")},
        {"theme", "theme", &S::theme, QStringLiteral("Light")},
        {"notifications", "notifications", &S::notifications, true},
        // On unless turned off: a pharmacy that never thought of backups still has them.
        {"auto_backup", "autoBackup", &S::autoBackup, true},
        {"backup_frequency", "backupFrequency", &S::backupFrequency, qint64(7)},
        {"backup_location", nullptr, &S::backupLocation, QString()},
        {"idle_lock_minutes", nullptr, &S::idleLockMinutes, qint64(15)},
        {"price_rounding_step", nullptr, &S::priceRoundingStep, qint64(0)}};
    return keys;
}

const QList<Key<ReceiptSettings>>& receiptKeys()
{
    using R = ReceiptSettings;
    static const QList<Key<R>> keys{
        {"print_logo", "printLogo", &R::printLogo, true},
        {"print_slogan", "printSlogan", &R::printSlogan, true},
        {"print_tin", "printTin", &R::printTin, false},
        {"receipt_footer", "receiptFooter", &R::receiptFooter,
         QStringLiteral("Thank you for your purchase!")},
        {"receipt_paper", nullptr, &R::paper, ReceiptPapers::key(ReceiptPaper::A4)},
        {"print_without_preview", nullptr, &R::printWithoutPreview, false},
        {"receipt_printer", nullptr, &R::printerName, QString()}};
    return keys;
}

const QList<Key<FiscalSettings>>& fiscalKeys()
{
    using F = FiscalSettings;
    static const QList<Key<F>> keys{
        {"vat_registered", "vatRegistered", &F::vatRegistered, false},
        {"efris_device_number", "deviceNumber", &F::deviceNumber, QString()},
        {"efris_service", "service", &F::service, QStringLiteral("test")},
        {"efris_custom_address", "customAddress", &F::customAddress, QString()},
        {"efris_enabler_address", "enablerAddress", &F::enablerAddress, QString()}};
    return keys;
}

// A stored paper this version does not know reads as A4.
ReceiptPaper paperOf(const QString& key)
{
    return ReceiptPapers::fromKey(key).value_or(ReceiptPaper::A4);
}

template <class Group> Group defaults(const QList<Key<Group>>& keys)
{
    Group group;
    for (const Key<Group>& key : keys) {
        std::visit(Overloaded{[&](QString Group::*m) { group.*m = key.fallback.toString(); },
                              [&](bool Group::*m) { group.*m = key.fallback.toBool(); },
                              [&](qint64 Group::*m) { group.*m = key.fallback.toLongLong(); },
                              [&](ReceiptPaper Group::*m) { group.*m = paperOf(key.fallback.toString()); }},
                   key.member);
    }
    return group;
}

// A missing key yields its default. Throws PreferenceError when the store cannot be read.
template <class Group> Group readGroup(const PreferenceStore& store, const QList<Key<Group>>& keys)
{
    Group group;
    for (const Key<Group>& key : keys) {
        const QString name = QString::fromLatin1(key.preference);
        std::visit(
            Overloaded{
                [&](QString Group::*m) {
                    group.*m = store.readString(name).value_or(key.fallback.toString());
                },
                [&](bool Group::*m) { group.*m = store.readBool(name).value_or(key.fallback.toBool()); },
                [&](qint64 Group::*m) { group.*m = store.readInt(name).value_or(key.fallback.toLongLong()); },
                [&](ReceiptPaper Group::*m) {
                    group.*m = paperOf(store.readString(name).value_or(key.fallback.toString()));
                }},
            key.member);
    }
    return group;
}

template <class Group> QVariantMap toMap(const Group& group, const QList<Key<Group>>& keys)
{
    QVariantMap map;
    for (const Key<Group>& key : keys) {
        if (!key.mapKey)
            continue;
        std::visit(Overloaded{[&](ReceiptPaper Group::*m) {
                                  map.insert(QString::fromLatin1(key.mapKey), ReceiptPapers::key(group.*m));
                              },
                              [&](auto Group::*m) {
                                  map.insert(QString::fromLatin1(key.mapKey), QVariant::fromValue(group.*m));
                              }},
                   key.member);
    }
    return map;
}

enum class Part { Group, Beside };

// Writes the group's keys (or the settings kept beside it) in table order; a failure throws and
// leaves the earlier keys written.
template <class Group>
void writeGroup(PreferenceStore& store, const QList<Key<Group>>& keys, const Group& group, Part part)
{
    for (const Key<Group>& key : keys) {
        if ((key.mapKey != nullptr) != (part == Part::Group))
            continue;
        const QString name = QString::fromLatin1(key.preference);
        std::visit(Overloaded{[&](QString Group::*m) { store.writeString(name, group.*m); },
                              [&](bool Group::*m) { store.writeBool(name, group.*m); },
                              [&](qint64 Group::*m) { store.writeInt(name, group.*m); },
                              [&](ReceiptPaper Group::*m) {
                                  store.writeString(name, ReceiptPapers::key(group.*m));
                              }},
                   key.member);
    }
}

template <class Group> QFuture<QVariantMap> mapOf(PreferenceStore& store, const QList<Key<Group>>& keys)
{
    try {
        return Futures::ready(toMap(readGroup(store, keys), keys));
    } catch (const std::exception& e) {
        return Futures::failed<QVariantMap>(DatabaseError(QString::fromStdString(e.what())));
    }
}

QList<SettingsService*>& liveServices()
{
    static QList<SettingsService*> services;
    return services;
}

} // namespace

SettingsService::SettingsService(PreferenceStore& store, QObject* parent) : QObject(parent), m_store(store)
{
    liveServices().append(this);
    reload();
}

SettingsService::~SettingsService()
{
    liveServices().removeOne(this);
}

void SettingsService::reload()
{
    try {
        m_company = readGroup(m_store, companyKeys());
        m_system = readGroup(m_store, systemKeys());
        m_receipt = readGroup(m_store, receiptKeys());
        m_fiscal = readGroup(m_store, fiscalKeys());
        Fmt::showDatesAs(m_system.dateFormat);
    } catch (const std::exception& e) {
        Console::line(QStringLiteral("Error reading the settings: ") + QString::fromStdString(e.what()));
    }
}

void SettingsService::storeWritten(PreferenceStore& store)
{
    const QList<SettingsService*> services = liveServices();
    for (SettingsService* service : services) {
        if (&service->m_store == &store) {
            service->reload();
            Q_EMIT service->changed();
        }
    }
}

void SettingsService::save(const CompanySettings& company, const SystemSettings& system,
                           const ReceiptSettings& receipt, const std::optional<FiscalSettings>& fiscal)
{
    // Whatever part was written, every instance shows the store as it now is.
    const auto announce = qScopeGuard([this] { storeWritten(m_store); });
    writeGroup(m_store, companyKeys(), company, Part::Group);
    writeGroup(m_store, systemKeys(), system, Part::Group);
    writeGroup(m_store, receiptKeys(), receipt, Part::Group);
    writeGroup(m_store, systemKeys(), system, Part::Beside);
    writeGroup(m_store, receiptKeys(), receipt, Part::Beside);
    if (fiscal)
        writeGroup(m_store, fiscalKeys(), *fiscal, Part::Group);
}

CompanySettings SettingsService::defaultCompany()
{
    return defaults(companyKeys());
}
SystemSettings SettingsService::defaultSystem()
{
    return defaults(systemKeys());
}
ReceiptSettings SettingsService::defaultReceipt()
{
    return defaults(receiptKeys());
}
FiscalSettings SettingsService::defaultFiscal()
{
    return defaults(fiscalKeys());
}

QFuture<QVariantMap> SettingsService::getCompanySettings(PreferenceStore& store)
{
    return mapOf(store, companyKeys());
}
QFuture<QVariantMap> SettingsService::getSystemSettings(PreferenceStore& store)
{
    return mapOf(store, systemKeys());
}
QFuture<QVariantMap> SettingsService::getReceiptSettings(PreferenceStore& store)
{
    return mapOf(store, receiptKeys());
}

namespace {

template <class Group>
QFuture<void> saveOne(PreferenceStore& store, const QList<Key<Group>>& keys, const Group& group, Part part)
{
    QFuture<void> result = Futures::readyVoid();
    try {
        writeGroup(store, keys, group, part);
    } catch (const std::exception& e) {
        result = Futures::failed<void>(DatabaseError(QString::fromStdString(e.what())));
    }
    return result;
}

} // namespace

QFuture<void> SettingsService::saveCompanySettings(PreferenceStore& store, const QString& companyName,
                                                   const QString& address, const QString& phone,
                                                   const QString& email, const QString& tin,
                                                   const QString& registration, const QString& slogan)
{
    const CompanySettings company{companyName, address, phone, email, tin, registration, slogan};
    QFuture<void> result = saveOne(store, companyKeys(), company, Part::Group);
    storeWritten(store);
    return result;
}

QFuture<void> SettingsService::saveSystemSettings(PreferenceStore& store, const QString& currency,
                                                  const QString& dateFormat, const QString& theme,
                                                  bool notifications, bool autoBackup, qint64 backupFrequency)
{
    const SystemSettings system{currency, dateFormat, theme, notifications, autoBackup, backupFrequency, {}};
    QFuture<void> result = saveOne(store, systemKeys(), system, Part::Group);
    storeWritten(store);
    return result;
}

QFuture<void> SettingsService::saveReceiptSettings(PreferenceStore& store, bool printLogo, bool printSlogan,
                                                   bool printTin, const QString& receiptFooter)
{
    const ReceiptSettings receipt{printLogo, printSlogan, printTin, receiptFooter};
    QFuture<void> result = saveOne(store, receiptKeys(), receipt, Part::Group);
    storeWritten(store);
    return result;
}

QFuture<QString> SettingsService::getBackupLocation(PreferenceStore& store)
{
    try {
        return Futures::ready(readGroup(store, systemKeys()).backupLocation);
    } catch (const std::exception& e) {
        return Futures::failed<QString>(DatabaseError(QString::fromStdString(e.what())));
    }
}

QFuture<void> SettingsService::saveBackupLocation(PreferenceStore& store, const QString& folder)
{
    // The other settings kept beside the group are written as they are.
    SystemSettings system;
    try {
        system = readGroup(store, systemKeys());
    } catch (const std::exception& e) {
        return Futures::failed<void>(DatabaseError(QString::fromStdString(e.what())));
    }
    system.backupLocation = folder;
    QFuture<void> result = saveOne(store, systemKeys(), system, Part::Beside);
    storeWritten(store);
    return result;
}
