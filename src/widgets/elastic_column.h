#pragma once

#include <QObject>

class QTableView;

// One column of a table takes the width the others leave, as a stretched column does, but never
// less than its minimum: in a narrow window the table scrolls sideways instead of squeezing that
// column's text (a drug's name) down to "A…".
class ElasticColumn final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ElasticColumn)
public:
    // The table owns the result; the column's resize mode becomes Interactive.
    static void apply(QTableView* table, int column, int minimumWidth);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ElasticColumn(QTableView* table, int column, int minimumWidth);
    void fit();

    QTableView* m_table;
    int m_column;
    int m_minimumWidth;
};
