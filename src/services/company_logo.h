#pragma once

#include <QFuture>
#include <QImage>
#include <QString>

class Folders;

// The pharmacy's logo, chosen with "Upload Logo" on the settings screen. A copy is kept as
// "company_logo.png" in the application's data folder, so that the chosen file may later be moved
// or deleted; the settings screen, its receipt preview and the printed receipt show that copy.
class CompanyLogo final {
public:
    CompanyLogo() = delete;

    // Larger pictures are scaled down to fit this square: a receipt never needs more.
    static constexpr int maxSide = 512;

    static QString path(const Folders& folders);
    // Reads the image at `source`, scales it down when it is larger than maxSide, and keeps it,
    // replacing the earlier logo. Runs on a pool thread. Fails with a text a user can act on
    // ("The file is not an image that can be read") when the file is no readable picture; the
    // earlier logo then stays.
    static QFuture<void> keep(const Folders& folders, const QString& source);
    // The kept logo, or a null image when none is kept. A small file: cheap on any thread.
    static QImage load(const Folders& folders);
    // The file filter of the open-file dialog.
    static QString imageFilter();
};
