#include "platform/gui/qt_file_dialogs.h"

#include <QApplication>
#include <QFileDialog>

namespace {
std::optional<QString> chosen(const QString& path)
{
    return path.isEmpty() ? std::nullopt : std::optional(path);
}
} // namespace

std::optional<QString> QtFileDialogs::saveFile(const QString& title, const QString& proposedName,
                                               const QString& filter)
{
    // QFileDialog asks before replacing an existing file.
    return chosen(QFileDialog::getSaveFileName(QApplication::activeWindow(), title, proposedName, filter));
}

std::optional<QString> QtFileDialogs::openFile(const QString& title, const QString& filter,
                                               const QString& folder)
{
    return chosen(QFileDialog::getOpenFileName(QApplication::activeWindow(), title, folder, filter));
}

std::optional<QString> QtFileDialogs::chooseFolder(const QString& title)
{
    return chosen(QFileDialog::getExistingDirectory(QApplication::activeWindow(), title));
}
