/*
 * Keeps one copy of the chosen picture as a PNG in the application's data folder and reads it
 * back. Storing works out the target path on the calling thread, then decodes, shrinks and writes
 * on a pool thread, and reports success or the exception through the returned future.
 */
#include "services/company_logo.h"

#include "database/database_error.h"
#include "platform/folders.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPromise>
#include <QSaveFile>
#include <QThreadPool>

QString CompanyLogo::path(const Folders& folders)
{
    const QString folder = folders.appData();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("company_logo.png"));
}

QString CompanyLogo::imageFilter()
{
    return QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.svg)");
}

QImage CompanyLogo::load(const Folders& folders)
{
    const QString file = path(folders);
    return file.isEmpty() ? QImage() : QImage(file);
}

QFuture<void> CompanyLogo::keep(const Folders& folders, const QString& source)
{
    const QString target = path(folders);
    // Shared because the pool's task must be copyable and a promise can only be moved.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, source, target] {
        try {
            if (target.isEmpty())
                throw DatabaseError(QStringLiteral("There is no folder to keep the logo in"));
            QImageReader reader(source);
            // Applies the orientation stored in the picture, as phone cameras write it.
            reader.setAutoTransform(true);
            QImage image = reader.read();
            if (image.isNull())
                throw DatabaseError(QStringLiteral("The file is not an image that can be read"));
            // The longer side becomes 512: 1024 by 768 turns into 512 by 384.
            if (image.width() > maxSide || image.height() > maxSide)
                image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            if (!QDir().mkpath(QFileInfo(target).absolutePath()))
                throw DatabaseError(
                    QStringLiteral("Cannot create the folder %1").arg(QFileInfo(target).absolutePath()));
            // Written whole under a temporary name and renamed, so a failure keeps the earlier logo.
            QSaveFile file(target);
            if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
                throw DatabaseError(QStringLiteral("Cannot write %1: %2").arg(target, file.errorString()));
        } catch (...) {
            // Nothing may escape a pool task, so every failure travels in the future, which is
            // finished either way.
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}
