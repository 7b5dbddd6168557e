#pragma once

#include <QString>

// The platform's standard folders. An empty text means the platform has none.
class Folders {
public:
    virtual ~Folders() = default;
    virtual QString documents() const = 0;
    virtual QString downloads() const = 0;
};

// The current user's folders, from QStandardPaths.
class SystemFolders final : public Folders {
public:
    QString documents() const override;
    QString downloads() const override;
};

// Fixed folders (tests, tools).
class FixedFolders final : public Folders {
public:
    FixedFolders(QString documents, QString downloads)
        : m_documents(std::move(documents)), m_downloads(std::move(downloads))
    {
    }
    QString documents() const override { return m_documents; }
    QString downloads() const override { return m_downloads; }

private:
    QString m_documents;
    QString m_downloads;
};
