#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableView>

// One cell of a report table: its text and, for the status, module and rank columns, the small
// coloured label it is drawn in.
struct ReportTableCell {
    enum class Badge {
        None,
        Pill,   // text in the colour on the colour at 10 %, rounded (status, module)
        Circle, // bold text in the colour on a light circle of it (podium ranks)
    };
    QString text;
    Badge badge = Badge::None;
    QColor color;
};

// The rows of a report table as plain text cells; small by design (the views show at most 50).
class ReportTableModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportTableModel)
public:
    static constexpr int BadgeRole = Qt::UserRole + 1; // int(ReportTableCell::Badge)
    static constexpr int BadgeColorRole = Qt::UserRole + 2;

    explicit ReportTableModel(QStringList header, QObject* parent = nullptr);

    // The rows in their own order; a column sort chosen by the user is kept across new rows.
    void setRows(QList<QList<ReportTableCell>> rows);
    // Plain text rows, no badges.
    void setTextRows(const QList<QStringList>& rows);
    void setColumnAlignment(int column, Qt::Alignment alignment);

    const QStringList& header() const { return m_header; }
    QStringList rowTexts(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // By the cells' meaning (amounts, counts, dates as values); column -1 restores the own order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void sortRows();

    QStringList m_header;
    QList<QList<ReportTableCell>> m_given;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QList<Qt::Alignment> m_alignments;
    QList<QList<ReportTableCell>> m_rows;
};

// Draws the badge cells of a ReportTableModel; other cells as usual.
class ReportCellDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A report table inside a card: as tall as its rows (the view around it scrolls), sideways
// scrolling when its columns are wider than the card, one column taking any spare width.
class ReportTableView final : public QTableView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportTableView)
public:
    explicit ReportTableView(ReportTableModel* model, QWidget* parent = nullptr);

    ReportTableModel* reportModel() const { return m_model; }
    // The column that takes the width the others leave (the last one unless set).
    void setStretchColumn(int column);
    // Sizes the columns to their contents (with a floor) after new rows.
    void fitColumns();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int fullHeight() const;
    void spreadColumns();

    ReportTableModel* m_model;
    int m_stretchColumn = -1;
    QList<int> m_naturalWidths;
};
