/*
 * Filters a list of drug batches by a search text and offers the matches as rows of a Qt list
 * model. The list comes either from the live catalogue, held by pointer, or from an own copy, and
 * one accessor hides the difference. A new text or a changed list leads to a full refilter, which
 * collects the positions of all matches and derives the limited, grouped rows from them. Updates
 * that leave the matches and their order alone only signal the affected rows. Both position lists
 * index into the current list, so they must be rebuilt whenever its entries shift.
 */
#include "views/sales/drug_search_model.h"

#include "database/pack_levels.h"
#include "services/batch_order.h"
#include "util/clock.h"
#include "util/formatting.h"

#include <QColor>
#include <QHash>
#include <algorithm>

DrugSearchModel::DrugSearchModel(QObject* parent) : QAbstractListModel(parent) {}

// Tests each field separately, so a match cannot span two of them. An empty text is contained in
// any name and would match every drug; refilter handles that case before it gets here.
bool DrugSearchModel::matches(const Drug& drug, const QString& text)
{
    const QString needle = text.toLower();
    return drug.name.toLower().contains(needle) || drug.batchNumber.toLower().contains(needle) ||
           (drug.barcode && drug.barcode->toLower().contains(needle));
}

QString DrugSearchModel::subtitle(const Drug& drug)
{
    // A batch without a valid expiry date shows "none" in place of a date.
    const QString expiry =
        drug.expiryDate.isValid() ? Fmt::shownDate(drug.expiryDate) : QStringLiteral("none");
    return QStringLiteral("Batch: %1 | Expiry: %2").arg(drug.batchNumber, expiry);
}

QString DrugSearchModel::stockText(const Drug& drug)
{
    return QStringLiteral("Stock: %1 %2").arg(drug.quantity).arg(drug.unit);
}

QString DrugSearchModel::priceText(const Drug& drug)
{
    return QStringLiteral("UGX ") + Fmt::shortestDouble(drug.sellingPrice);
}

// Clearing the live pointer makes drugs() read the own list, whose search keys are built here row
// by row.
void DrugSearchModel::setDrugs(const QList<Drug>& drugs)
{
    m_live = nullptr;
    m_own.clear();
    m_own.reserve(drugs.size());
    for (const Drug& drug : drugs)
        m_own.append(DrugListRow::of(drug));
    m_loaded = true;
    refilter();
}

// Only the address of the list is kept, so the caller must keep it alive and in place while the
// model uses it. Decides between a full refilter and signalling single rows.
void DrugSearchModel::setRows(const QList<DrugListRow>& rows, const RowChanges& changes)
{
    // A different list makes every stored position meaningless, whatever the changes say.
    const bool first = m_live != &rows;
    m_live = &rows;
    m_loaded = true;
    // Insertions and removals shift the positions after them, so the stored matches cannot be
    // patched. With an empty text there are no matches to keep, and refilter is cheap.
    if (first || changes.reset || !changes.inserted.isEmpty() || !changes.removed.isEmpty() ||
        m_text.isEmpty()) {
        refilter();
        return;
    }
    // Stock figures changed after a sale: the matches stay the same unless a changed drug's name,
    // batch or barcode now matches differently.
    QList<int> shown;
    for (qint64 id : changes.updated) {
        // The binary search relies on the list being in ascending order of drug id. An id that is
        // not found is skipped.
        const auto at =
            std::lower_bound(rows.cbegin(), rows.cend(), id,
                             [](const DrugListRow& row, qint64 value) { return row.drug.id < value; });
        if (at == rows.cend() || at->drug.id != id)
            continue;
        const qsizetype position = at - rows.cbegin();
        // m_matches is ascending as well, so a second binary search tells whether this position
        // matched before the update.
        const auto match = std::lower_bound(m_matches.begin(), m_matches.end(), position);
        const bool was = match != m_matches.end() && *match == position;
        // A drug that starts or stops matching changes the match list and perhaps which rows fit
        // under the limit, so the work so far is dropped for a full refilter.
        if (was != matchesAt(position)) {
            refilter();
            return;
        }
        if (was) {
            // The rows may be regrouped and are not in ascending order, hence the linear search. A
            // match beyond maxShown has no row and needs no signal.
            const auto row = std::find(m_rows.begin(), m_rows.end(), position);
            if (row != m_rows.end())
                shown.append(int(row - m_rows.begin()));
        }
    }
    // An edited expiry may move a batch within its drug's group.
    if (!shown.isEmpty() && shownRows() != m_rows) {
        // The recomputed order differs from the stored one, so signalling single rows would leave
        // batches in the wrong place.
        refilter();
        return;
    }
    // Signals wait until the order is known to hold, so views repaint only these rows and keep
    // their selection and scroll position.
    for (int row : std::as_const(shown))
        Q_EMIT dataChanged(index(row), index(row));
}

void DrugSearchModel::setSearchText(const QString& text)
{
    // Setting the same text again causes no reset, which would cost the view its selection.
    if (text == m_text)
        return;
    m_text = text;
    // The needle is prepared once per text, not once per drug in the scan. The original text is
    // kept for the field-by-field test.
    m_needle = searchNeedle(text);
    refilter();
}

// Takes a position in the current list, not a row number of the model.
bool DrugSearchModel::matchesAt(qsizetype position) const
{
    const DrugListRow& row = drugs()[position];
    // A text with a line break could match across two fields of the key: test field by field.
    if (m_needle.contains('\n'))
        return matches(row.drug, m_text);
    return row.key.salesContains(m_needle);
}

// Rebuilds everything inside a model reset, so views drop their old indexes. The scan runs in list
// order, which is what keeps m_matches ascending for the binary searches in setRows.
void DrugSearchModel::refilter()
{
    beginResetModel();
    m_matches.clear();
    m_rows.clear();
    // An empty text gives no rows at all, not the whole catalogue.
    if (!m_text.isEmpty()) {
        const qsizetype count = drugs().size();
        for (qsizetype i = 0; i < count; ++i)
            if (matchesAt(i))
                m_matches.push_back(i);
        m_rows = shownRows();
    }
    // Counts every match, including those past the row limit: with 250 matches this is 250 while
    // there are 100 rows.
    m_matchCount = int(m_matches.size());
    endResetModel();
}

// The limit is applied before grouping, so a batch past the first maxShown matches is not pulled
// in to join its group. Works from m_matches and changes no state, which lets setRows compare its
// result with the current rows.
std::vector<qsizetype> DrugSearchModel::shownRows() const
{
    std::vector<qsizetype> rows(m_matches.begin(),
                                m_matches.begin() + std::min<size_t>(m_matches.size(), maxShown));
    // The shown rows are few: a hash of names over them costs next to nothing per keystroke.
    const QList<DrugListRow>& list = drugs();
    // Maps each drug name to the first row it appears in, which becomes the place of its whole
    // group.
    QHash<QString, int> firstRow;
    for (int row = 0; row < int(rows.size()); ++row) {
        const QString& name = list[rows[size_t(row)]].drug.name;
        if (!firstRow.contains(name))
            firstRow.insert(name, row);
    }
    // As many names as rows means no drug has two batches here, so there is nothing to group.
    if (firstRow.size() == qsizetype(rows.size()))
        return rows;
    // Read once, so that all comparisons of one sort use the same moment; a batch expiring halfway
    // through could otherwise make the order inconsistent.
    const QDateTime now = Clock::now();
    // Groups sort by their first row and batches inside a group by Fefo::before. For names A, B, A
    // the first rows are A 0 and B 1, giving A, A, B. The sort is stable, so batches that compare
    // equal keep the catalogue's order.
    std::stable_sort(rows.begin(), rows.end(), [&](qsizetype a, qsizetype b) {
        const Drug& first = list[a].drug;
        const Drug& second = list[b].drug;
        const int groupA = firstRow.value(first.name);
        const int groupB = firstRow.value(second.name);
        if (groupA != groupB)
            return groupA < groupB;
        return Fefo::before(first, second, now);
    });
    return rows;
}

// The row must be below rowCount(); the vector's at() throws for one outside it, negative ones
// included.
const Drug& DrugSearchModel::drugAt(int row) const
{
    return drugs()[m_rows.at(size_t(row))].drug;
}

// Goes through the whole current list, regardless of the search text and the row limit, and
// returns copies.
QList<Drug> DrugSearchModel::batchesWhere(const std::function<bool(const Drug&)>& test) const
{
    QList<Drug> batches;
    for (const DrugListRow& row : drugs())
        if (test(row.drug))
            batches.append(row.drug);
    return batches;
}

QList<Drug> DrugSearchModel::batchesWithBarcode(const QString& barcode) const
{
    // An empty barcode finds nothing, so drugs stored with an empty code are not returned for it.
    if (barcode.isEmpty())
        return {};
    return batchesWhere([&barcode](const Drug& drug) {
        return PackLevels::anyBarcodeOf(drug, [&barcode](const QString& code) { return code == barcode; });
    });
}

QList<Drug> DrugSearchModel::batchesOf(const QString& name) const
{
    return batchesWhere([&name](const Drug& drug) { return drug.name == name; });
}

// Looks only at the shown rows, in their displayed order, and uses the same stock test as
// CanAddRole and flags().
int DrugSearchModel::firstAddableRow() const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (drugAt(row).quantity >= 1)
            return row;
    }
    return -1;
}

int DrugSearchModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DrugSearchModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() >= rowCount())
        return {};
    const Drug& drug = drugAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return drug.name;
    case Qt::AccessibleTextRole: {
        QString text = QStringList{drug.name, subtitle(drug), stockText(drug), priceText(drug)}.join(
            QStringLiteral(", "));
        // Asks this same function for the badge, so the spoken text and the visible badge cannot
        // differ. It is added only when there is one.
        if (const QString badge = data(index, BadgeRole).toString(); !badge.isEmpty())
            text += QStringLiteral(", ") + badge;
        return text;
    }
    case Qt::ToolTipRole:
        return drug.genericName ? drug.name + QStringLiteral(" (") + *drug.genericName + QLatin1Char(')')
                                : drug.name;
    case DrugIdRole:
        return drug.id;
    case SubtitleRole:
        return subtitle(drug);
    case StockRole:
        return stockText(drug);
    case PriceRole:
        return priceText(drug);
    case ExpiredRole:
        return Fefo::isExpired(drug, Clock::now());
    case BadgeRole: {
        const QDateTime now = Clock::now();
        // Expired is tested first, so it wins over the notice of a coming expiry.
        return Fefo::isExpired(drug, now)     ? QStringLiteral("Expired")
               : Fefo::expiresSoon(drug, now) ? QStringLiteral("Expires soon")
                                              : QString();
    }
    case BadgeColorRole:
        // Gives orange for every batch that has not expired, even one without a badge, so the
        // colour only has meaning together with a badge text.
        return QColor::fromRgb(Fefo::isExpired(drug, Clock::now()) ? 0xFFF44336 : 0xFFFF9800);
    case CanAddRole:
        return drug.quantity >= 1;
    default:
        return {};
    }
}

// Enabled and selectable follow the stock on hand; an invalid or outdated index gets no flags.
Qt::ItemFlags DrugSearchModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() >= rowCount())
        return Qt::NoItemFlags;
    // A batch with nothing on hand is listed but shown disabled, and cannot be picked.
    if (drugAt(index.row()).quantity < 1)
        return Qt::ItemNeverHasChildren;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
