#pragma once

#include "util/app_error.h"

#include <QSettings>
#include <QString>
#include <memory>
#include <optional>

// The key-value preference store that survives restarts (session keys and settings groups).
// Reads and writes throw PreferenceError when the store cannot be read or written.
class PreferenceStore final {
public:
    // The platform's own store for this application.
    PreferenceStore();
    // A store in the given INI file (tests, portable installs).
    explicit PreferenceStore(const QString& iniFile);

    std::optional<QString> readString(const QString& key) const;
    std::optional<bool> readBool(const QString& key) const;
    std::optional<qint64> readInt(const QString& key) const;
    void writeString(const QString& key, const QString& value);
    void writeBool(const QString& key, bool value);
    void writeInt(const QString& key, qint64 value);
    void remove(const QString& key);
    bool contains(const QString& key) const;
    QString fileName() const { return m_settings->fileName(); }

private:
    void commit();
    std::unique_ptr<QSettings> m_settings;
};

class PreferenceError final : public AppError {
public:
    using AppError::AppError;
};
