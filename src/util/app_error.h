#pragma once

#include <QString>
#include <stdexcept>

// The base of the application's errors: an exception carrying the text that screens show after
// their own prefix ("Error saving settings: " + text). Each layer derives its own (DatabaseError,
// ExportError, PreferenceError, ...), so that a caller can catch what it expects and show any.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }
    // What a person is shown: the text, unless an error keeps details for the log that a screen
    // should not show.
    virtual QString displayText() const { return m_text; }

private:
    QString m_text;
};

// The text of any exception, for messages and console lines.
inline QString errorText(const std::exception& e)
{
    if (auto* error = dynamic_cast<const AppError*>(&e))
        return error->displayText();
    return QString::fromStdString(e.what());
}
