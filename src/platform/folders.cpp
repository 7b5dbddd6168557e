#include "platform/folders.h"

#include <QStandardPaths>

QString SystemFolders::documents() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString SystemFolders::downloads() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

QString SystemFolders::appData() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}
