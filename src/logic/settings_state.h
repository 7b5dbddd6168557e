#pragma once

#include "services/settings_groups.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

// What the settings screen holds between loading and "Save All Settings". Before the saved groups
// arrive the company texts are empty and the other groups hold their defaults. Plain data: the
// receipt preview is built from it.
struct SettingsState {
    CompanySettings company;
    SystemSettings system;
    ReceiptSettings receipt;
    FiscalSettings fiscal;

    // The state of a screen that has loaded nothing yet.
    static SettingsState initial();
};

// One entry of a choice: the text shown and the value stored.
struct SettingsChoice {
    QString label;
    QVariant value;
    QString icon; // a theme icon name, or empty
};

namespace SettingsChoices {
const QList<SettingsChoice>& currencies();         // "UGX - Uganda Shilling" -> "UGX", ...
const QList<SettingsChoice>& dateFormats();        // "DD/MM/YYYY", "MM/DD/YYYY", "YYYY-MM-DD"
const QList<SettingsChoice>& themes();             // "Light", "Dark", "System", each with a symbol
const QList<SettingsChoice>& backupFrequencies();  // "Daily" -> 1, ..., "Monthly" -> 30
const QList<SettingsChoice>& idleLockTimes();      // "5 minutes" -> 5, ..., "Never" -> 0
const QList<SettingsChoice>& priceRoundingSteps(); // "None" -> 0, "50 UGX" -> 50, "100 UGX" -> 100
} // namespace SettingsChoices

// One line of the receipt preview, top to bottom.
struct ReceiptPreviewLine {
    enum class Kind {
        Logo,
        CompanyName,
        Slogan,
        Address,
        Phone,
        Tin,
        Rule,
        Heading,
        ReceiptNumber,
        Date,
        Items,
        Footer
    };
    Kind kind;
    QString text; // empty for the logo and the rules
};

// The preview's lines for the state at the given moment.
QList<ReceiptPreviewLine> receiptPreviewLines(const SettingsState& state, const QDateTime& now);

// "Last backup: never", or "Last backup: today (02/09/2025 14:30)", "... yesterday (...)",
// "... 2 days ago (...)" counted in calendar days.
QString lastBackupText(const std::optional<QDateTime>& lastBackup, const QDateTime& now);
