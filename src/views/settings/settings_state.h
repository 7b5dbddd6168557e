#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

// What the settings screen holds between loading and "Save All Settings", with the values it
// shows before the saved groups arrive. Plain data: every change on the screen lands here and the
// receipt preview is built from it.
struct SettingsState {
    // Company group: seven empty texts until loaded.
    QString companyName;
    QString address;
    QString phone;
    QString email;
    QString tin;
    QString registration;
    QString slogan;
    // System group.
    QString currency = QStringLiteral("UGX");
    QString dateFormat = QStringLiteral("DD/MM/YYYY");
    QString theme = QStringLiteral("Light");
    bool notifications = true;
    bool autoBackup = false;
    qint64 backupFrequency = 7;
    QString backupLocation; // empty: the standard backup folder
    // Receipt group.
    bool printLogo = true;
    bool printSlogan = true;
    bool printTin = false;
    QString receiptFooter = QStringLiteral("Thank you for your purchase!");

    // Take the maps of SettingsService::get...Settings; a missing entry keeps the current value.
    void applyCompany(const QVariantMap& company);
    void applySystem(const QVariantMap& system);
    void applyReceipt(const QVariantMap& receipt);
};

// One entry of a choice: the text shown and the value stored.
struct SettingsChoice {
    QString label;
    QVariant value;
    QString icon; // a theme icon name, or empty
};

namespace settingsChoices {
const QList<SettingsChoice>& currencies();        // "UGX - Uganda Shilling" -> "UGX", ...
const QList<SettingsChoice>& dateFormats();       // "DD/MM/YYYY", "MM/DD/YYYY", "YYYY-MM-DD"
const QList<SettingsChoice>& themes();            // "Light", "Dark", "System", each with a symbol
const QList<SettingsChoice>& backupFrequencies(); // "Daily" -> 1, ..., "Monthly" -> 30
} // namespace settingsChoices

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
