#pragma once

#include <QString>
#include <stdexcept>

// A report export that could not be finished (workbook writer, file write). The text is plain
// enough for a console line.
class ExportError final : public std::runtime_error {
public:
    explicit ExportError(const QString& text) : std::runtime_error(text.toStdString()) {}
};
