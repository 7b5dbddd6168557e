#pragma once

#include "database/connection.h"
#include "database/live_query.h"
#include "database/operations_stock.h"
#include "database/records.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>
#include <optional>

class AppDatabase;

// One movement with the names a reader needs beside it.
struct MovementLine {
    StockMovement movement;
    QString userName;       // the user's full name, or "User #<id>" when the account is gone
    QString drugName;       // empty when the drug is gone
    QString batchNumber;    // empty when the drug is gone
    double buyingPrice = 0; // the drug's buying price today; 0 when the drug is gone

    bool drugExists() const { return !drugName.isEmpty() || !batchNumber.isEmpty(); }

    bool operator==(const MovementLine&) const = default;
};

// Every movement of one batch in date order, and the batch as it is now.
struct StockCard {
    std::optional<Drug> drug; // none when the batch is gone
    std::optional<QString> category;
    QList<MovementLine> lines; // movement date, then id

    bool operator==(const StockCard&) const = default;
};

// Whether a batch's quantity is explained by its movements.
struct StockAgreement {
    enum class Kind {
        Agrees,      // the last movement's new stock is the quantity (or no movement and 0 units)
        Differs,     // the quantity changed without a movement since `since`
        NoMovements, // units on the shelf that no movement explains
    };
    Kind kind = Kind::Agrees;
    qint64 quantity = 0;
    qint64 difference = 0; // quantity minus what the movements end on
    QDateTime since;       // the last movement's date, for Differs

    bool operator==(const StockAgreement&) const = default;
};

// Movement lines whose stock before differs from the stock after of the line before them: the
// stock changed there without a movement (older data). Gives the indexes of those lines.
QList<int> stockCardGaps(const StockCard& card);
StockAgreement stockAgreement(const StockCard& card);

// The filters of the movements report; absent filters take every row.
struct MovementFilter {
    std::optional<QString> type;
    std::optional<qint64> categoryId;
    std::optional<qint64> userId;

    bool operator==(const MovementFilter&) const = default;
};

// Units and buying value (at today's buying prices) moved in a period.
struct MovementTotals {
    qint64 movements = 0;
    qint64 unitsIn = 0;
    qint64 unitsOut = 0;
    qint64 unitsAdjusted = 0; // the signed sum of the adjustments
    double valueIn = 0;
    double valueOut = 0;
    double valueAdjusted = 0;

    bool operator==(const MovementTotals&) const = default;
};

struct MovementsReport {
    MovementTotals totals;
    QList<MovementLine> latest; // the newest movements, newest first, at most the limit asked for

    bool operator==(const MovementsReport&) const = default;
};

namespace Ops {

StockCard stockCard(Connection& c, qint64 drugId);
// Movements with start <= movement_date <= end.
MovementsReport movementsReport(Connection& c, const QDateTime& start, const QDateTime& end,
                                const MovementFilter& filter, int latestLimit);
// Every movement of the period in date order (the exports).
QList<MovementLine> movementsBetween(Connection& c, const QDateTime& start, const QDateTime& end,
                                     const MovementFilter& filter);

} // namespace Ops

// The stock reads as the screens take them. Live forms re-deliver after every committed write to a
// table they read.
class StockQueries final {
public:
    explicit StockQueries(AppDatabase& database) : m_database(database) {}

    // Reads stock_movements, drugs, drug_categories and users.
    LiveQuery<StockCard> watchStockCard(qint64 drugId) const;
    // Reads stock_movements, drugs and users.
    LiveQuery<MovementsReport> watchMovementsReport(const QDateTime& start, const QDateTime& end,
                                                    const MovementFilter& filter, int latestLimit) const;
    // The counts of the stock take in progress, by drug id. Reads settings.
    LiveQuery<StockCount> watchStockTakeCounts() const;

    QFuture<StockCard> getStockCard(qint64 drugId) const;
    QFuture<QList<MovementLine>> getMovementsBetween(const QDateTime& start, const QDateTime& end,
                                                     const MovementFilter& filter) const;
    QFuture<QList<VarianceLine>> getStockTakeVariance() const;

private:
    AppDatabase& m_database;
};
