#include "documents/export_names.h"

#include "util/formatting.h"

namespace ExportNames {
namespace {

QString stamped(const QString& prefix, const QDate& day)
{
    return prefix + Fmt::date(day, Fmt::Pattern::FileDate);
}

} // namespace

QString salesSheet()
{
    return QStringLiteral("Sales Report");
}
QString salesDialogTitle()
{
    return QStringLiteral("Save Excel Report");
}
QString salesFileName(const QDate& day)
{
    return salesJobName(day) + QStringLiteral(".xlsx");
}
QString salesTitle()
{
    return QStringLiteral("Sales Report");
}
QString salesJobName(const QDate& day)
{
    return stamped(QStringLiteral("Sales Report_"), day);
}

QString profitLossSheet()
{
    return QStringLiteral("Profit & Loss");
}
QString profitLossDialogTitle()
{
    return QStringLiteral("Save Profit & Loss Report");
}
QString profitLossFileName(const QDate& day)
{
    return profitLossJobName(day) + QStringLiteral(".xlsx");
}
QString profitLossTitle()
{
    return QStringLiteral("Profit & Loss Report");
}
QString profitLossJobName(const QDate& day)
{
    return stamped(QStringLiteral("ProfitLoss_"), day);
}

QString stockSheet()
{
    return QStringLiteral("Stock Report");
}
QString stockDialogTitle()
{
    return QStringLiteral("Save Stock Report");
}
QString stockFileName(const QDate& day)
{
    return stockJobName(day) + QStringLiteral(".xlsx");
}
QString stockTitle()
{
    return QStringLiteral("Stock Analysis Report");
}
QString stockJobName(const QDate& day)
{
    return stamped(QStringLiteral("StockReport_"), day);
}

QString bestSellersSheet()
{
    return QStringLiteral("Best Sellers");
}
QString bestSellersDialogTitle()
{
    return QStringLiteral("Save Best Sellers Report");
}
QString bestSellersFileName(const QDate& day)
{
    return bestSellersJobName(day) + QStringLiteral(".xlsx");
}
QString bestSellersTitle()
{
    return QStringLiteral("Best Sellers Report");
}
QString bestSellersJobName(const QDate& day)
{
    return stamped(QStringLiteral("BestSellers_"), day);
}

QString periodLine(const QDateTime& start, const QDateTime& end)
{
    return QStringLiteral("Period: ") + Fmt::date(start, Fmt::Pattern::Date) + QStringLiteral(" - ") +
           Fmt::date(end, Fmt::Pattern::Date);
}

QString generatedLine(const QDateTime& moment)
{
    return QStringLiteral("Generated: ") + Fmt::date(moment, Fmt::Pattern::DateTime);
}

QString xlsxFilter()
{
    return QStringLiteral("Excel Workbook (*.xlsx)");
}

} // namespace ExportNames
