#pragma once

#include <QString>
#include <optional>

// Native file dialogs. Each call shows a modal dialog (the window keeps repainting) and gives
// the chosen path, or std::nullopt when the user cancelled.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // A save dialog that confirms before replacing an existing file.
    virtual std::optional<QString> saveFile(const QString& title, const QString& proposedName,
                                            const QString& filter) = 0;
    // Starts in `folder` (empty: wherever the platform likes).
    virtual std::optional<QString> openFile(const QString& title, const QString& filter,
                                            const QString& folder = {}) = 0;
    virtual std::optional<QString> chooseFolder(const QString& title) = 0;
};
