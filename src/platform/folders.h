#pragma once

#include <QString>

// The platform's standard folders. An empty text means the platform has none.
class Folders {
public:
    virtual ~Folders() = default;
    virtual QString documents() const = 0;
    virtual QString downloads() const = 0;
    // Where the application keeps files of its own (the company logo); created on first use.
    virtual QString appData() const = 0;
};

// The current user's folders, from QStandardPaths.
class SystemFolders final : public Folders {
public:
    QString documents() const override;
    QString downloads() const override;
    QString appData() const override;
};

// Fixed folders (tests, tools).
class FixedFolders final : public Folders {
public:
    // Without an application data folder, one inside the documents folder is used.
    FixedFolders(QString documents, QString downloads, QString appData = {})
        : m_documents(std::move(documents)), m_downloads(std::move(downloads)), m_appData(std::move(appData))
    {
    }
    QString documents() const override { return m_documents; }
    QString downloads() const override { return m_downloads; }
    QString appData() const override
    {
        if (m_appData.isEmpty() && !m_documents.isEmpty())
            return m_documents + QStringLiteral("/.quorvel");
        return m_appData;
    }

private:
    QString m_documents;
    QString m_downloads;
    QString m_appData;
};
