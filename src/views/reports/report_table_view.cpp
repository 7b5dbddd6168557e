#include "views/reports/report_table_view.h"

#include "config/app_theme.h"
#include "util/displayed_order.h"
#include "widgets/header_sorting.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

ReportTableModel::ReportTableModel(QStringList header, QObject* parent)
    : QAbstractTableModel(parent), m_header(std::move(header)),
      m_alignments(m_header.size(), Qt::AlignLeft | Qt::AlignVCenter)
{
}

void ReportTableModel::setRows(QList<QList<ReportTableCell>> rows)
{
    beginResetModel();
    m_given = std::move(rows);
    sortRows();
    endResetModel();
}

void ReportTableModel::sort(int column, Qt::SortOrder order)
{
    if (column >= int(m_header.size()) || (column == m_sortColumn && order == m_sortOrder))
        return;
    beginResetModel();
    m_sortColumn = column;
    m_sortOrder = order;
    sortRows();
    endResetModel();
}

void ReportTableModel::sortRows()
{
    m_rows = m_given;
    if (m_sortColumn < 0)
        return;
    const int column = m_sortColumn;
    auto text = [column](const QList<ReportTableCell>& row) {
        return column < row.size() ? row[column].text : QString();
    };
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const auto& a, const auto& b) {
        const int order = DisplayedOrder::compare(text(a), text(b));
        return m_sortOrder == Qt::AscendingOrder ? order < 0 : order > 0;
    });
}

void ReportTableModel::setTextRows(const QList<QStringList>& rows)
{
    QList<QList<ReportTableCell>> cells;
    cells.reserve(rows.size());
    for (const QStringList& row : rows) {
        QList<ReportTableCell> line;
        line.reserve(row.size());
        for (const QString& text : row)
            line.append({text, ReportTableCell::Badge::None, {}});
        cells.append(std::move(line));
    }
    setRows(std::move(cells));
}

void ReportTableModel::setColumnAlignment(int column, Qt::Alignment alignment)
{
    if (column < 0 || column >= m_alignments.size())
        return;
    m_alignments[column] = alignment;
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::TextAlignmentRole});
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

QStringList ReportTableModel::rowTexts(int row) const
{
    QStringList texts;
    if (row < 0 || row >= m_rows.size())
        return texts;
    for (const ReportTableCell& cell : m_rows[row])
        texts.append(cell.text);
    return texts;
}

int ReportTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ReportTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_header.size());
}

QVariant ReportTableModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QList<ReportTableCell>& row = m_rows[index.row()];
    if (index.column() >= row.size())
        return {};
    const ReportTableCell& cell = row[index.column()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        return cell.text;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_alignments[index.column()]);
    case BadgeRole:
        return int(cell.badge);
    case BadgeColorRole:
        return cell.badge == ReportTableCell::Badge::None ? QVariant() : QVariant(cell.color);
    default:
        return {};
    }
}

QVariant ReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_header.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_header[section];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_alignments[section]);
    return {};
}

namespace {
constexpr int pillHeight = 24;
constexpr int pillPadding = 10;
constexpr int circleDiameter = 28;
constexpr int cellPadding = 10;
} // namespace

void ReportCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    const auto badge = ReportTableCell::Badge(index.data(ReportTableModel::BadgeRole).toInt());
    if (badge == ReportTableCell::Badge::None) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The row's background and selection as usual, without the text.
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    plain.text.clear();
    option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, option.widget);

    const QColor color = index.data(ReportTableModel::BadgeColorRole).value<QColor>();
    const QString text = index.data(Qt::DisplayRole).toString();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (badge == ReportTableCell::Badge::Pill) {
        const QFont font = AppTheme::font(12, 500);
        // A little slack: elision measures a hair wider than the advance it reports.
        const int width = QFontMetrics(font).horizontalAdvance(text) + 2 * pillPadding + 4;
        const QRect pill(option.rect.left() + cellPadding, option.rect.center().y() - pillHeight / 2 + 1,
                         qMin(width, option.rect.width() - 2 * cellPadding), pillHeight);
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppTheme::tint(color, 0.10));
        painter->drawRoundedRect(pill, pillHeight / 2.0, pillHeight / 2.0);
        painter->setFont(font);
        painter->setPen(color);
        painter->drawText(
            pill, Qt::AlignCenter,
            QFontMetrics(font).elidedText(text, Qt::ElideRight, pill.width() - 2 * pillPadding + 4));
    } else {
        const QRect circle(option.rect.left() + cellPadding,
                           option.rect.center().y() - circleDiameter / 2 + 1, circleDiameter, circleDiameter);
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppTheme::tint(color, 0.15));
        painter->drawEllipse(circle);
        painter->setFont(AppTheme::font(13, 700));
        painter->setPen(color);
        painter->drawText(circle, Qt::AlignCenter, text);
    }
    painter->restore();
}

QSize ReportCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const auto badge = ReportTableCell::Badge(index.data(ReportTableModel::BadgeRole).toInt());
    if (badge == ReportTableCell::Badge::Pill) {
        const int width = QFontMetrics(AppTheme::font(12, 500)).horizontalAdvance(index.data().toString());
        size.setWidth(qMax(size.width(), width + 2 * pillPadding + 4 + 2 * cellPadding));
    } else if (badge == ReportTableCell::Badge::Circle) {
        size.setWidth(qMax(size.width(), circleDiameter + 2 * cellPadding));
    }
    return size;
}

ReportTableView::ReportTableView(ReportTableModel* model, QWidget* parent)
    : QTableView(parent), m_model(model)
{
    setObjectName(QStringLiteral("reportTable"));
    model->setParent(this);
    setModel(model);
    setItemDelegate(new ReportCellDelegate(this));
    AppTheme::setupTable(this);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    m_stretchColumn = model->columnCount() - 1;
    horizontalHeader()->setMinimumSectionSize(80);
    horizontalHeader()->setFixedHeight(44);
    HeaderSorting::enable(this);
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        fitColumns();
        updateGeometry();
    });
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { updateGeometry(); });
    fitColumns();
}

void ReportTableView::setStretchColumn(int column)
{
    m_stretchColumn = column;
    fitColumns();
}

void ReportTableView::fitColumns()
{
    // Contents decide; the header's text counts as well, so an empty table keeps readable columns.
    m_naturalWidths.clear();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const int header = QFontMetrics(AppTheme::font(14, 600)).horizontalAdvance(m_model->header()[c]) + 28;
        m_naturalWidths.append(qMax(header, qMax(110, sizeHintForColumn(c) + 16)));
    }
    spreadColumns();
}

void ReportTableView::spreadColumns()
{
    // Spare width goes to the stretching column; without spare width the table scrolls sideways.
    int total = 0;
    for (int width : std::as_const(m_naturalWidths))
        total += width;
    const int spare = qMax(0, viewport()->width() - total);
    for (int c = 0; c < m_naturalWidths.size(); ++c)
        horizontalHeader()->resizeSection(c, m_naturalWidths[c] + (c == m_stretchColumn ? spare : 0));
}

int ReportTableView::fullHeight() const
{
    int height = horizontalHeader()->height() + 2 * frameWidth();
    for (int r = 0; r < m_model->rowCount(); ++r)
        height += rowHeight(r) > 0 ? rowHeight(r) : verticalHeader()->defaultSectionSize();
    if (horizontalScrollBar()->maximum() > 0)
        height += horizontalScrollBar()->sizeHint().height();
    return height;
}

QSize ReportTableView::sizeHint() const
{
    return {QTableView::sizeHint().width(), fullHeight()};
}

QSize ReportTableView::minimumSizeHint() const
{
    return {120, fullHeight()};
}

void ReportTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    spreadColumns();
    updateGeometry();
}
