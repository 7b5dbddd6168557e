#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <variant>

// One cell of an exported report: text, a count (integer cell) or an amount (number cell). A
// workbook writes each kind as its own cell type; a PDF table gets text cells only.
using ReportCell = std::variant<QString, qint64, double>;
using ReportRow = QList<ReportCell>;

// A report's rows as the exporters take them: the header row (always text) and one row per record.
struct ReportTable {
    QStringList header;
    QList<ReportRow> rows;

    bool operator==(const ReportTable&) const = default;
};
