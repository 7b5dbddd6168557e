#pragma once

#include "util/app_error.h"

// A report export that could not be finished (workbook writer, file write). The text is plain
// enough for a console line.
class ExportError final : public AppError {
public:
    using AppError::AppError;
};
