#include "documents/export_names.h"

#include "util/formatting.h"

ExportNames ExportNames::of(ReportKind kind, const QDate& day)
{
    const QString date = Fmt::date(day, Fmt::Pattern::FileDate);
    auto names = [&](const char* sheet, const char* dialog, const QString& base, const char* title) {
        return ExportNames{QString::fromUtf8(sheet), QString::fromUtf8(dialog),
                           base + date + QStringLiteral(".xlsx"), QString::fromUtf8(title), base + date};
    };
    switch (kind) {
    case ReportKind::SalesOverview:
        return names("Sales Report", "Save Excel Report", QStringLiteral("Sales Report_"), "Sales Report");
    case ReportKind::ProfitLoss:
        return names("Profit & Loss", "Save Profit & Loss Report", QStringLiteral("ProfitLoss_"),
                     "Profit & Loss Report");
    case ReportKind::StockAnalysis:
        return names("Stock Report", "Save Stock Report", QStringLiteral("StockReport_"),
                     "Stock Analysis Report");
    case ReportKind::BestSellers:
        return names("Best Sellers", "Save Best Sellers Report", QStringLiteral("BestSellers_"),
                     "Best Sellers Report");
    }
    return {};
}

ExportNames ExportNames::named(const QString& sheet, const QString& dialog, const QString& base,
                               const QString& title, const QDate& day)
{
    const QString job = base + Fmt::date(day, Fmt::Pattern::FileDate);
    return {sheet, dialog, job + QStringLiteral(".xlsx"), title, job};
}

QString ExportNames::periodLine(const QDateTime& start, const QDateTime& end)
{
    return QStringLiteral("Period: ") + Fmt::date(start, Fmt::Pattern::Date) + QStringLiteral(" - ") +
           Fmt::date(end, Fmt::Pattern::Date);
}

QString ExportNames::generatedLine(const QDateTime& moment)
{
    return QStringLiteral("Generated: ") + Fmt::date(moment, Fmt::Pattern::DateTime);
}

QString ExportNames::xlsxFilter()
{
    return QStringLiteral("Excel Workbook (*.xlsx)");
}
