#include "views/settings/settings_state.h"

#include "util/formatting.h"

namespace {

void take(const QVariantMap& map, const char* key, QString& into)
{
    const auto it = map.constFind(QLatin1String(key));
    if (it != map.constEnd())
        into = it->toString();
}

void take(const QVariantMap& map, const char* key, bool& into)
{
    const auto it = map.constFind(QLatin1String(key));
    if (it != map.constEnd())
        into = it->toBool();
}

void take(const QVariantMap& map, const char* key, qint64& into)
{
    const auto it = map.constFind(QLatin1String(key));
    bool ok = false;
    const qint64 value = it != map.constEnd() ? it->toLongLong(&ok) : 0;
    if (ok)
        into = value;
}

} // namespace

void SettingsState::applyCompany(const QVariantMap& company)
{
    take(company, "companyName", companyName);
    take(company, "address", address);
    take(company, "phone", phone);
    take(company, "email", email);
    take(company, "tin", tin);
    take(company, "registration", registration);
    take(company, "slogan", slogan);
}

void SettingsState::applySystem(const QVariantMap& system)
{
    take(system, "currency", currency);
    take(system, "dateFormat", dateFormat);
    take(system, "theme", theme);
    take(system, "notifications", notifications);
    take(system, "autoBackup", autoBackup);
    take(system, "backupFrequency", backupFrequency);
}

void SettingsState::applyReceipt(const QVariantMap& receipt)
{
    take(receipt, "printLogo", printLogo);
    take(receipt, "printSlogan", printSlogan);
    take(receipt, "printTin", printTin);
    take(receipt, "receiptFooter", receiptFooter);
}

namespace settingsChoices {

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

const QList<SettingsChoice>& backupFrequencies()
{
    static const QList<SettingsChoice> list{{QStringLiteral("Daily"), qint64(1), {}},
                                            {QStringLiteral("Every 3 days"), qint64(3), {}},
                                            {QStringLiteral("Weekly"), qint64(7), {}},
                                            {QStringLiteral("Bi-weekly"), qint64(14), {}},
                                            {QStringLiteral("Monthly"), qint64(30), {}}};
    return list;
}

} // namespace settingsChoices

QList<ReceiptPreviewLine> receiptPreviewLines(const SettingsState& state, const QDateTime& now)
{
    using Kind = ReceiptPreviewLine::Kind;
    QList<ReceiptPreviewLine> lines;
    if (state.printLogo)
        lines.append({Kind::Logo, {}});
    lines.append({Kind::CompanyName, state.companyName});
    if (state.printSlogan && !state.slogan.isEmpty())
        lines.append({Kind::Slogan, state.slogan});
    lines.append({Kind::Address, state.address});
    lines.append({Kind::Phone, QStringLiteral("Tel: ") + state.phone});
    if (state.printTin && !state.tin.isEmpty())
        lines.append({Kind::Tin, QStringLiteral("TIN: ") + state.tin});
    lines.append({Kind::Rule, {}});
    lines.append({Kind::Heading, QStringLiteral("SALES RECEIPT")});
    lines.append({Kind::ReceiptNumber, QStringLiteral("Receipt #: 000123")});
    lines.append({Kind::Date, QStringLiteral("Date: ") + fmt::date(now, fmt::pattern::DateTime)});
    lines.append({Kind::Rule, {}});
    lines.append({Kind::Items, QStringLiteral("Items preview...")});
    lines.append({Kind::Rule, {}});
    if (!state.receiptFooter.isEmpty())
        lines.append({Kind::Footer, state.receiptFooter});
    return lines;
}

QString lastBackupText(const std::optional<QDateTime>& lastBackup, const QDateTime& now)
{
    if (!lastBackup)
        return QStringLiteral("Last backup: never");
    const qint64 days = lastBackup->date().daysTo(now.date());
    QString when;
    if (days <= 0)
        when = QStringLiteral("today");
    else if (days == 1)
        when = QStringLiteral("yesterday");
    else
        when = QStringLiteral("%1 days ago").arg(days);
    return QStringLiteral("Last backup: %1 (%2)").arg(when, fmt::date(*lastBackup, fmt::pattern::DateTime));
}
