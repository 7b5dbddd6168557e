#pragma once

#include "platform/file_dialogs.h"

// Native file dialogs through QFileDialog.
class QtFileDialogs final : public FileDialogs {
public:
    std::optional<QString> saveFile(const QString& title, const QString& proposedName,
                                    const QString& filter) override;
    std::optional<QString> openFile(const QString& title, const QString& filter,
                                    const QString& folder) override;
    std::optional<QString> chooseFolder(const QString& title) override;
};
