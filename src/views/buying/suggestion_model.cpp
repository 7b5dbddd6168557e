/*
 * Keeps the reorder suggestions apart from the user's edits and merges the two into the lines
 * shown, ordered and totalled. Fresh suggestions arrive through setSuggestions, which runs lineOf
 * over each one. An edit enters through setData, is stored in m_typed under the drug's name, and
 * rebuilds its one line the same way. The views, drafts and totalsText read these merged lines,
 * and edits outlive new suggestions until reset drops them.
 */
#include "views/buying/suggestion_model.h"

#include "util/formatting.h"

#include <QSet>
#include <cmath>

SuggestionModel::SuggestionModel(QObject* parent) : QAbstractTableModel(parent) {}

// Starts from the suggestion's own values and lays the typed ones over them field by field, so an
// unset field goes on following the suggestion. The order counts: a typed pack recalculates the
// quantity, then a typed quantity replaces that result.
SuggestionModel::Line SuggestionModel::lineOf(const ReorderRules::Suggestion& s) const
{
    Line line{s, true, s.supplierId, s.packSize, s.quantity};
    const auto typed = m_typed.constFind(s.drugName);
    if (typed == m_typed.cend())
        return line;
    line.included = typed->included.value_or(true);
    // The outer optional tells whether a supplier was chosen at all, the inner one which: a chosen
    // "none" empties the line's supplier instead of falling back to the suggested one.
    if (typed->supplierId)
        line.supplierId = *typed->supplierId;
    if (typed->packSize) {
        line.packSize = *typed->packSize;
        // Another pack rounds the same need anew.
        line.quantity = ReorderRules::suggestedQuantity(s.consumption.perMonth, m_targetMonths, s.usable,
                                                        s.onOrder, line.packSize);
    }
    // Has to come after the pack step: with pack 30 and quantity 45 both typed, the line keeps 45
    // and is not rounded to the pack.
    if (typed->quantity)
        line.quantity = *typed->quantity;
    return line;
}

void SuggestionModel::setSuggestions(const QList<ReorderRules::Suggestion>& suggestions, int targetMonths)
{
    beginResetModel();
    m_suggestions = suggestions;
    // Set before the lines are built, as lineOf reads it to recalculate the quantity for a typed
    // pack.
    m_targetMonths = targetMonths;
    m_lines.clear();
    // Edits of a drug missing from this list stay in m_typed and apply again if it comes back.
    for (const ReorderRules::Suggestion& s : suggestions)
        m_lines.append(lineOf(s));
    endResetModel();
    Q_EMIT totalsChanged();
}

void SuggestionModel::setSuppliers(const QList<::Supplier>& suppliers)
{
    m_suppliers = suppliers;
    if (!m_lines.isEmpty())
        Q_EMIT dataChanged(index(0, Supplier), index(int(m_lines.size()) - 1, Supplier));
}

void SuggestionModel::reset()
{
    // Once m_typed is empty, running the stored suggestions through again brings each line back to
    // its suggested values.
    m_typed.clear();
    setSuggestions(m_suggestions, m_targetMonths);
}

// An id that is not in m_suppliers gets the same text as no id, as happens while the supplier list
// has not been set.
QString SuggestionModel::supplierName(const std::optional<qint64>& id) const
{
    if (id)
        for (const ::Supplier& s : m_suppliers)
            if (s.id == *id)
                return s.name;
    return Buying::noSupplier;
}

QList<OrderDraft> SuggestionModel::drafts(QStringList* unassigned) const
{
    QList<OrderDraft> drafts;
    // Maps a supplier to its draft's position rather than to a pointer, because appending to
    // drafts may move its elements. Lines for suppliers 5, 7 and 5 give positions 0 and 1, and the
    // third line joins draft 0.
    QHash<qint64, qsizetype> at;
    for (const Line& line : m_lines) {
        if (!line.included || line.quantity <= 0)
            continue;
        if (!line.supplierId) {
            if (unassigned)
                unassigned->append(line.suggestion.drugName);
            continue;
        }
        auto draft = at.constFind(*line.supplierId);
        if (draft == at.cend()) {
            draft = at.insert(*line.supplierId, drafts.size());
            drafts.append({*line.supplierId, {}, std::nullopt});
        }
        drafts[*draft].lines.append({0, line.suggestion.drugId, line.suggestion.drugName, line.quantity,
                                     line.packSize, line.suggestion.unitCost, 0});
    }
    return drafts;
}

QString SuggestionModel::totalsText() const
{
    int kept = 0;
    double value = 0;
    QSet<QString> suppliers;
    for (const Line& line : m_lines) {
        // The same test as in drafts, but kept lines without a supplier count here too.
        if (!line.included || line.quantity <= 0)
            continue;
        ++kept;
        value += double(line.quantity) * line.suggestion.unitCost;
        suppliers.insert(supplierName(line.supplierId));
    }
    if (m_lines.isEmpty())
        return QStringLiteral(
            "Nothing needs ordering: every drug's stock and orders cover the months asked for");
    return QStringLiteral("%1 of %2 drugs to order from %3 suppliers · %4")
        .arg(kept)
        .arg(m_lines.size())
        .arg(suppliers.size())
        .arg(Fmt::money(value));
}

int SuggestionModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

int SuggestionModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SuggestionModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const Line& line = m_lines[index.row()];
    const ReorderRules::Suggestion& s = line.suggestion;
    const int column = index.column();
    if (role == Qt::CheckStateRole && column == Order)
        return line.included ? Qt::Checked : Qt::Unchecked;
    // Relies on the order of Column: Order, Drug and Supplier align left, the figures from Stock
    // on align right.
    if (role == Qt::TextAlignmentRole)
        return int(column <= Supplier ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    if (role == SupplierIdRole)
        return line.supplierId ? QVariant(*line.supplierId) : QVariant();
    if (role == Qt::ToolTipRole) {
        if (column == PerMonth)
            return s.consumption.estimated
                       ? QStringLiteral("Out of stock some day of every month: measured on the days in stock")
                       : QStringLiteral("Average of the %1 months in stock throughout")
                             .arg(s.consumption.monthsCounted);
        if (column == Usable)
            return QStringLiteral("Stock still sellable when an order placed today arrives (%1 days)")
                .arg(s.leadTimeDays);
        return {};
    }
    // Pack and Quantity give the editor bare digits; the other columns fall through to their
    // display text.
    if (role == Qt::EditRole) {
        if (column == Pack)
            return QString::number(line.packSize);
        if (column == Quantity)
            return QString::number(line.quantity);
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (column) {
    case Order:
        return {};
    case Drug:
        return s.drugName;
    case Supplier:
        return supplierName(line.supplierId);
    case Stock:
        return Fmt::grouped(double(s.stock));
    case Usable:
        return Fmt::grouped(double(s.usable));
    case OnOrder:
        return Fmt::grouped(double(s.onOrder));
    case PerMonth:
        // Rounds to one decimal: 12.34 becomes 123.4, then 123, then 12.3. The asterisk marks an
        // estimated rate, which the tooltip explains.
        return QString(Fmt::grouped2(std::round(s.consumption.perMonth * 10) / 10) +
                       (s.consumption.estimated ? QStringLiteral("*") : QString()));
    case MonthsLeft:
        return s.monthsOfStock ? QString::number(*s.monthsOfStock, 'f', 1) : QStringLiteral("-");
    case Pack:
        return Fmt::grouped(double(line.packSize));
    case Quantity:
        return Fmt::grouped(double(line.quantity));
    case Value:
        return Fmt::money(double(line.quantity) * s.unitCost);
    default:
        return {};
    }
}

bool SuggestionModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return false;
    Line& line = m_lines[index.row()];
    // Creates the entry if the drug has none. Should the value be refused further down, the entry
    // stays with no field set, which lineOf treats as no edit.
    Typed& typed = m_typed[line.suggestion.drugName];
    const int column = index.column();
    if (column == Order && role == Qt::CheckStateRole) {
        typed.included = value.toInt() == Qt::Checked;
    } else if (column == Supplier && role == SupplierIdRole) {
        typed.supplierId = value.isNull() ? std::nullopt : std::optional(value.toLongLong());
    } else if ((column == Pack || column == Quantity) && role == Qt::EditRole) {
        const std::optional<qint64> whole = Fmt::readWhole(value.toString());
        // A pack holds at least 1 unit, while a quantity of 0 is accepted and keeps the line out
        // of drafts.
        if (!whole || *whole < (column == Pack ? 1 : 0))
            return false;
        if (column == Pack) {
            typed.packSize = *whole;
            // A quantity typed for the old pack would override the recalculated one in lineOf, so
            // a new pack drops it.
            typed.quantity.reset();
        } else {
            typed.quantity = *whole;
        }
    } else {
        return false;
    }
    line = lineOf(line.suggestion);
    // The whole row is announced, since a new pack also changes the quantity and the value.
    Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    Q_EMIT totalsChanged();
    return true;
}

Qt::ItemFlags SuggestionModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == Order)
        f |= Qt::ItemIsUserCheckable;
    if (index.column() == Supplier || index.column() == Pack || index.column() == Quantity)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant SuggestionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    static const QStringList titles{
        QStringLiteral("Order"),     QStringLiteral("Drug"),        QStringLiteral("Supplier"),
        QStringLiteral("Stock"),     QStringLiteral("Usable"),      QStringLiteral("On Order"),
        QStringLiteral("Per Month"), QStringLiteral("Months Left"), QStringLiteral("Pack"),
        QStringLiteral("Quantity"),  QStringLiteral("Value")};
    if (role == Qt::DisplayRole)
        return titles.value(section);
    if (role == Qt::ToolTipRole && section == PerMonth)
        return QStringLiteral("Units sold per month over the window, months with a stock-out left out");
    return {};
}
