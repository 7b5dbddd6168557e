#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

enum class ReportKind { SalesOverview, ProfitLoss, StockAnalysis, BestSellers };

// The names of a report's exports and the lines under a report's PDF title: the one place where
// these texts are written.
struct ExportNames {
    QString sheetName;       // "Sales Report"
    QString saveDialogTitle; // "Save Excel Report"
    QString fileName;        // proposed in the save dialog: "Sales Report_20250114.xlsx"
    QString pdfTitle;        // "Sales Report"
    QString jobName;         // the print and preview job: "Sales Report_20250114"

    // `day` is the day of the export (Clock::today()), never a day of the reported period.
    static ExportNames of(ReportKind kind, const QDate& day);
    // The names of any other export: the file and job names are `base` + the day as yyyyMMdd.
    static ExportNames named(const QString& sheet, const QString& dialog, const QString& base,
                             const QString& title, const QDate& day);

    // "Period: " + start "dd/MM/yyyy" + " - " + end "dd/MM/yyyy".
    static QString periodLine(const QDateTime& start, const QDateTime& end);
    // "Generated: " + moment "dd/MM/yyyy HH:mm".
    static QString generatedLine(const QDateTime& moment);
    // The file-type filter of the save dialog: xlsx files only.
    static QString xlsxFilter();
};
