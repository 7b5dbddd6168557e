#pragma once

#include "util/app_error.h"

// A database operation that failed; the text says why.
class DatabaseError : public AppError {
public:
    using AppError::AppError;
};

// A partial record refused by the validation layer; nothing was written.
class ValidationError final : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};
