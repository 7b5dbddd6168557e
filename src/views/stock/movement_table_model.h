#pragma once

#include "database/pack_levels.h"
#include "database/stock_queries.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSet>

// Movement lines as a table: the stock card's columns (date, type, signed quantity, stock before
// and after, reason, user) or, with the drug columns, the movements report's. Cells are formatted
// when asked for, so a card of ten thousand movements costs one record per row.
class MovementTableModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MovementTableModel)
public:
    enum class Layout { StockCard, Report };

    explicit MovementTableModel(Layout layout, QObject* parent = nullptr);

    // `gaps` are the rows whose stock before differs from the row above, and `units` the batch's
    // (stock card only).
    void setLines(QList<MovementLine> lines, QList<int> gaps = {}, const PackLevels& units = {});
    const QList<MovementLine>& lines() const { return m_lines; }
    bool isGap(int row) const { return m_gaps.contains(row); }
    QStringList rowTexts(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    bool isFigure(int column) const;

    Layout m_layout;
    QStringList m_header;
    QList<MovementLine> m_lines;
    QSet<int> m_gaps;
    PackLevels m_units;
};
