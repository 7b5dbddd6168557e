/*
 * Stores and loads the fiscal keys as PEM files in the application's data folder. Nothing is
 * cached: each read opens the file again, so a key that was just imported or removed counts from
 * the next call. A missing or damaged key file gives a null key instead of an error, while a
 * failure to store one is thrown.
 */
#include "services/fiscal_keys.h"

#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {
constexpr const char* clientFile = "efris_client_key.pem";
constexpr const char* serviceFile = "efris_service_key.pem";
} // namespace

FiscalKeys::FiscalKeys(const Folders& folders) : m_folders(folders) {}

QString FiscalKeys::path(const char* name) const
{
    return QDir(m_folders.appData()).filePath(QString::fromLatin1(name));
}

void FiscalKeys::write(const char* name, const QByteArray& pem)
{
    // mkpath also succeeds when the folder is already there, so this covers the first run and
    // later ones alike.
    if (!QDir().mkpath(m_folders.appData()))
        throw AppError(QStringLiteral("The folder %1 cannot be made").arg(m_folders.appData()));
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failure on the
    // way leaves the previous key untouched.
    QSaveFile file(path(name));
    // The file is made unreadable to others before the key goes into it.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(pem) != pem.size() || !file.commit())
        throw AppError(
            QStringLiteral("The key cannot be kept in %1: %2").arg(path(name), file.errorString()));
}

EfrisCrypto::RsaKey FiscalKeys::clientKey() const
{
    QFile file(path(clientFile));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    try {
        return EfrisCrypto::RsaKey::fromPem(file.readAll());
    } catch (const EfrisCrypto::CryptoError&) {
        return {}; // a damaged file: the settings say there is no key, and a new one is entered
    }
}

EfrisCrypto::RsaKey FiscalKeys::serviceKey() const
{
    QFile file(path(serviceFile));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    try {
        return EfrisCrypto::RsaKey::fromPem(file.readAll());
    } catch (const EfrisCrypto::CryptoError&) {
        return {};
    }
}

QByteArray FiscalKeys::extraAuthority() const
{
    QFile file(path(authorityFile));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

EfrisCrypto::RsaKey FiscalKeys::importClientKey(const QString& source, const QByteArray& password)
{
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("%1 cannot be read: %2").arg(source, file.errorString()));
    // The password is needed only here. What is stored is the key written out again as PEM, so
    // later reads need none, and a source that cannot be parsed throws before the stored key is
    // replaced.
    const EfrisCrypto::RsaKey key = EfrisCrypto::RsaKey::fromFile(file.readAll(), password);
    write(clientFile, key.privatePem());
    return key;
}

void FiscalKeys::keepServiceKey(const EfrisCrypto::RsaKey& key)
{
    write(serviceFile, key.publicPem());
}

void FiscalKeys::removeClientKey()
{
    // Removing a key that is not there does nothing, so the result is not checked.
    QFile::remove(path(clientFile));
}

QString FiscalKeys::describe(const EfrisCrypto::RsaKey& key)
{
    if (key.isNull())
        return QStringLiteral("None");
    return QStringLiteral("RSA %1, fingerprint %2").arg(key.bits()).arg(key.fingerprint());
}
