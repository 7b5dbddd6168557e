/*
 * Supplies the settings screen with its starting values, its fixed lists of choices, a preview of
 * the receipt and the line about the last backup. Each choice list is built on first use and then
 * shared by reference, pairing a label to show with the value it stands for. The two text
 * functions take the current time as a parameter and change nothing, so the same input gives the
 * same lines.
 */
#include "logic/settings_state.h"

#include "services/settings_service.h"
#include "util/formatting.h"

// The values are matched to the members of SettingsState by position, so reordering those members
// means reordering this list. Company details start out blank-constructed, while the other three
// come from the service's defaults.
SettingsState SettingsState::initial()
{
    return {CompanySettings{}, SettingsService::defaultSystem(), SettingsService::defaultReceipt(),
            SettingsService::defaultFiscal()};
}

namespace SettingsChoices {

// Only the code before " - " becomes the value: "UGX - Uganda Shilling" is shown whole and selects
// with "UGX". An entry without that separator would use its whole label as the value.
const QList<SettingsChoice>& currencies()
{
    static const QList<SettingsChoice> list = [] {
        QList<SettingsChoice> out;
        for (const char* entry : {"UGX - Uganda Shilling", "GHS - Ghana Cedi", "USD - US Dollar",
                                  "EUR - Euro", "GBP - British Pound", "NGN - Nigerian Naira",
                                  "KES - Kenyan Shilling", "TZS - Tanzanian Shilling"}) {
            const QString label = QString::fromLatin1(entry);
            out.append({label, label.section(QStringLiteral(" - "), 0, 0), {}});
        }
        return out;
    }();
    return list;
}

const QList<SettingsChoice>& dateFormats()
{
    static const QList<SettingsChoice> list{{QStringLiteral("DD/MM/YYYY"), QStringLiteral("DD/MM/YYYY"), {}},
                                            {QStringLiteral("MM/DD/YYYY"), QStringLiteral("MM/DD/YYYY"), {}},
                                            {QStringLiteral("YYYY-MM-DD"), QStringLiteral("YYYY-MM-DD"), {}}};
    return list;
}

const QList<SettingsChoice>& themes()
{
    static const QList<SettingsChoice> list{
        {QStringLiteral("Light"), QStringLiteral("Light"), QStringLiteral("light_mode")},
        {QStringLiteral("Dark"), QStringLiteral("Dark"), QStringLiteral("dark_mode")},
        {QStringLiteral("System"), QStringLiteral("System"), QStringLiteral("brightness_auto")}};
    return list;
}

// The values are days, with a month taken as a flat 30.
const QList<SettingsChoice>& backupFrequencies()
{
    static const QList<SettingsChoice> list{{QStringLiteral("Daily"), qint64(1), {}},
                                            {QStringLiteral("Every 3 days"), qint64(3), {}},
                                            {QStringLiteral("Weekly"), qint64(7), {}},
                                            {QStringLiteral("Bi-weekly"), qint64(14), {}},
                                            {QStringLiteral("Monthly"), qint64(30), {}}};
    return list;
}

// The values are minutes, so "1 hour" is 60. 0 stands for "Never" and must not be treated as a
// time that has already run out.
const QList<SettingsChoice>& idleLockTimes()
{
    static const QList<SettingsChoice> list{{QStringLiteral("5 minutes"), qint64(5), {}},
                                            {QStringLiteral("15 minutes"), qint64(15), {}},
                                            {QStringLiteral("30 minutes"), qint64(30), {}},
                                            {QStringLiteral("1 hour"), qint64(60), {}},
                                            {QStringLiteral("Never"), qint64(0), {}}};
    return list;
}

// 0 means no rounding, so code that uses the step has to test for it before dividing.
const QList<SettingsChoice>& priceRoundingSteps()
{
    static const QList<SettingsChoice> list{{QStringLiteral("None"), qint64(0), {}},
                                            {QStringLiteral("50 UGX"), qint64(50), {}},
                                            {QStringLiteral("100 UGX"), qint64(100), {}}};
    return list;
}

} // namespace SettingsChoices

// Builds the lines from top to bottom in print order. Logo, slogan, TIN and footer are optional,
// so the result has between 10 and 14 lines. Name, address and phone are added even when empty,
// which keeps their places visible while the form is still being filled in.
QList<ReceiptPreviewLine> receiptPreviewLines(const SettingsState& state, const QDateTime& now)
{
    using Kind = ReceiptPreviewLine::Kind;
    QList<ReceiptPreviewLine> lines;
    const CompanySettings& company = state.company;
    const ReceiptSettings& receipt = state.receipt;
    if (receipt.printLogo)
        lines.append({Kind::Logo, {}});
    lines.append({Kind::CompanyName, company.companyName});
    // The slogan, like the TIN below, needs both its switch and some text, so switching it on with
    // an empty field leaves no blank line.
    if (receipt.printSlogan && !company.slogan.isEmpty())
        lines.append({Kind::Slogan, company.slogan});
    lines.append({Kind::Address, company.address});
    lines.append({Kind::Phone, QStringLiteral("Tel: ") + company.phone});
    if (receipt.printTin && !company.tin.isEmpty())
        lines.append({Kind::Tin, QStringLiteral("TIN: ") + company.tin});
    lines.append({Kind::Rule, {}});
    lines.append({Kind::Heading, QStringLiteral("SALES RECEIPT")});
    // The number is a fixed sample; only the date line reflects the moment of the preview.
    lines.append({Kind::ReceiptNumber, QStringLiteral("Receipt #: 000123")});
    lines.append({Kind::Date, QStringLiteral("Date: ") + Fmt::date(now, Fmt::Pattern::DateTime)});
    lines.append({Kind::Rule, {}});
    lines.append({Kind::Items, QStringLiteral("Items preview...")});
    lines.append({Kind::Rule, {}});
    // The footer has no switch of its own; emptying its text removes it, but the rule above it
    // stays.
    if (!receipt.receiptFooter.isEmpty())
        lines.append({Kind::Footer, receipt.receiptFooter});
    return lines;
}

// Counts calendar days, not spans of 24 hours: a backup at 23:50 seen at 00:10 is already
// "yesterday".
QString lastBackupText(const std::optional<QDateTime>& lastBackup, const QDateTime& now)
{
    // Has to come first, because everything below reads the stored date.
    if (!lastBackup)
        return QStringLiteral("Last backup: never");
    const qint64 days = lastBackup->date().daysTo(now.date());
    QString when;
    // A backup dated after now, as when the clock was set back, gives a negative count and also
    // reads "today".
    if (days <= 0)
        when = QStringLiteral("today");
    else if (days == 1)
        when = QStringLiteral("yesterday");
    else
        when = QStringLiteral("%1 days ago").arg(days);
    // Passing both texts to one arg() call fills the markers together, so a percent sign in the
    // first can't be taken for a marker.
    return QStringLiteral("Last backup: %1 (%2)").arg(when, Fmt::shownDateTime(*lastBackup));
}
