#pragma once

#include "database/live_query.h"
#include "logic/reorder_rules.h"

#include <QDateTime>

class AppDatabase;

// The reads of buying that the reorder rules compute on the worker from what the database gives.
class BuyingReads final {
public:
    explicit BuyingReads(AppDatabase& database) : m_database(database) {}

    // The drugs to order today. Reads the drugs, their movements, the sales, the orders and the
    // suppliers.
    LiveQuery<ReorderRules::Suggestion> watchSuggestions(const ReorderRules::Settings& settings) const;
    // Each drug's stock-out days of the period (up to today). Reads the drugs and their movements.
    LiveQuery<ReorderRules::StockOuts> watchStockOuts(const QDateTime& start, const QDateTime& end) const;

    // The same read at once, on the worker's connection.
    static QList<ReorderRules::Suggestion> suggestions(Connection& c, const ReorderRules::Settings& settings,
                                                       const QDate& today);
    static QList<ReorderRules::StockOuts> stockOuts(Connection& c, const QDate& first, const QDate& last);

private:
    AppDatabase& m_database;
};
