#pragma once

#include "database/connection.h"

#include <QHash>
#include <QList>
#include <QString>

// The lines of records just read (an order's, a return's), attached to them in id order: one read
// of the whole line table for several records, of the one record's lines alone for one. `select`
// gives the record's id first, then the line's columns; `attach(record, row)` takes a line.
template <class Record, class Attach>
void attachLines(Connection& c, QList<Record>& records, const QString& select, const QString& recordColumn,
                 Attach attach)
{
    if (records.isEmpty())
        return;
    QHash<qint64, qsizetype> at;
    for (qsizetype i = 0; i < records.size(); ++i)
        at.insert(records[i].id, i);
    QString sql = select;
    QVariantList args;
    if (records.size() == 1) {
        sql += QStringLiteral(" WHERE ") + recordColumn + QStringLiteral(" = ?");
        args << records.first().id;
    }
    c.forEachRow(sql + QStringLiteral(" ORDER BY id"), args, nullptr, [&](const Row& row) {
        if (const auto index = at.constFind(row.integer(0)); index != at.cend())
            attach(records[*index], row);
    });
}
