#pragma once

#include <QTableView>

// The stock take's table, made for counting by keyboard: typing a figure on a row starts its
// count, Enter stores it and moves down to the next row's count, as on a counting sheet.
class StockTakeTable final : public QTableView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockTakeTable)
public:
    explicit StockTakeTable(QWidget* parent = nullptr);

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void moveDown();
};
