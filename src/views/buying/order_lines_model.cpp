#include "views/buying/order_lines_model.h"

#include "database/buying_tables.h"
#include "util/formatting.h"

OrderLinesModel::OrderLinesModel(QObject* parent) : QAbstractTableModel(parent) {}

void OrderLinesModel::setOrder(const PurchaseOrder& order)
{
    beginResetModel();
    m_lines = order.lines;
    m_stored = order.lines;
    m_editable = order.status == BuyingTables::OrderStatus::draft;
    endResetModel();
}

void OrderLinesModel::removeLine(int row)
{
    if (!m_editable || row < 0 || row >= m_lines.size())
        return;
    beginRemoveRows({}, row, row);
    m_lines.removeAt(row);
    endRemoveRows();
    Q_EMIT edited();
}

double OrderLinesModel::value() const
{
    double total = 0;
    for (const OrderLine& line : m_lines)
        total += line.value();
    return total;
}

int OrderLinesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

int OrderLinesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant OrderLinesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const OrderLine& line = m_lines[index.row()];
    if (role == Qt::TextAlignmentRole)
        return int(index.column() == Drug ? Qt::AlignLeft | Qt::AlignVCenter
                                          : Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::EditRole) {
        switch (index.column()) {
        case Pack:
            return QString::number(line.packSize);
        case Units:
            return QString::number(line.quantity);
        case UnitCost:
            return Fmt::grouped2(line.unitCost);
        default:
            break;
        }
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Drug:
        return line.drugName;
    case Pack:
        return Fmt::grouped(double(line.packSize));
    case Packs:
        return Fmt::grouped(double(line.packs()));
    case Units:
        return Fmt::grouped(double(line.quantity));
    case UnitCost:
        return Fmt::money2(line.unitCost);
    case Value:
        return Fmt::money(line.value());
    case Received:
        return Fmt::grouped(double(line.received));
    case Outstanding:
        return Fmt::grouped(double(line.outstanding()));
    default:
        return {};
    }
}

bool OrderLinesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    OrderLine& line = m_lines[index.row()];
    const QString text = value.toString();
    if (index.column() == UnitCost) {
        const std::optional<double> cost = Fmt::readDecimal(text);
        if (!cost || *cost < 0)
            return false;
        line.unitCost = *cost;
    } else {
        const std::optional<qint64> whole = Fmt::readWhole(text);
        if (!whole || *whole <= 0)
            return false;
        (index.column() == Pack ? line.packSize : line.quantity) = *whole;
    }
    Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    Q_EMIT edited();
    return true;
}

Qt::ItemFlags OrderLinesModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_editable && (index.column() == Pack || index.column() == Units || index.column() == UnitCost))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant OrderLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles{QStringLiteral("Drug"),      QStringLiteral("Pack"),
                                    QStringLiteral("Packs"),     QStringLiteral("Units"),
                                    QStringLiteral("Unit Cost"), QStringLiteral("Value"),
                                    QStringLiteral("Received"),  QStringLiteral("Outstanding")};
    return titles.value(section);
}
