#include "platform/preference_store.h"

#include "util/private_files.h"

PreferenceStore::PreferenceStore()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             QStringLiteral("Quorvel"), QStringLiteral("QuorvelPharmacy")))
{
}

PreferenceStore::PreferenceStore(const QString& iniFile)
    : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{
}

std::optional<QString> PreferenceStore::readString(const QString& key) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

std::optional<bool> PreferenceStore::readBool(const QString& key) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return std::nullopt;
    return v.toBool();
}

std::optional<qint64> PreferenceStore::readInt(const QString& key) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return std::nullopt;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? std::optional(n) : std::nullopt;
}

void PreferenceStore::writeString(const QString& key, const QString& value)
{
    m_settings->setValue(key, value);
    commit();
}

void PreferenceStore::writeBool(const QString& key, bool value)
{
    m_settings->setValue(key, value);
    commit();
}

void PreferenceStore::writeInt(const QString& key, qint64 value)
{
    m_settings->setValue(key, value);
    commit();
}

void PreferenceStore::remove(const QString& key)
{
    m_settings->remove(key);
    commit();
}

bool PreferenceStore::contains(const QString& key) const
{
    return m_settings->contains(key);
}

void PreferenceStore::commit()
{
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        throw PreferenceError(QStringLiteral("The preference store could not be written: ") +
                              m_settings->fileName());
    PrivateFiles::restrict(m_settings->fileName()); // it holds the session's seal
}
