#pragma once

#include <QString>
#include <stdexcept>

// A spreadsheet that cannot be read (missing, not a CSV or XLSX file, a broken workbook). The
// text is shown after the screen's own prefix.
class ImportError final : public std::runtime_error {
public:
    explicit ImportError(const QString& text) : std::runtime_error(text.toStdString()) {}
};
