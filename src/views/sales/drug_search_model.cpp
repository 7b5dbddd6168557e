#include "views/sales/drug_search_model.h"

#include "services/batch_order.h"
#include "util/clock.h"
#include "util/formatting.h"

#include <QColor>
#include <QHash>
#include <algorithm>

DrugSearchModel::DrugSearchModel(QObject* parent) : QAbstractListModel(parent) {}

bool DrugSearchModel::matches(const Drug& drug, const QString& text)
{
    const QString needle = text.toLower();
    return drug.name.toLower().contains(needle) || drug.batchNumber.toLower().contains(needle) ||
           (drug.barcode && drug.barcode->toLower().contains(needle));
}

QString DrugSearchModel::subtitle(const Drug& drug)
{
    const QString expiry =
        drug.expiryDate.isValid() ? fmt::date(drug.expiryDate, fmt::pattern::Date) : QStringLiteral("none");
    return QStringLiteral("Batch: %1 | Expiry: %2 | Stock: %3 %4 | UGX %5")
        .arg(drug.batchNumber, expiry, QString::number(drug.quantity), drug.unit,
             fmt::shortestDouble(drug.sellingPrice));
}

void DrugSearchModel::setDrugs(const QList<Drug>& drugs)
{
    // After a sale the catalogue comes again with only stock figures changed: keep the keys of
    // rows whose searched texts are the same as before.
    const QList<Drug> previous = std::exchange(m_drugs, drugs);
    QVector<QString> previousKeys = std::exchange(m_keys, {});
    m_keys.reserve(m_drugs.size());
    for (qsizetype i = 0; i < m_drugs.size(); ++i) {
        const Drug& drug = std::as_const(m_drugs)[i];
        if (i < previous.size() && previous[i].name == drug.name && previous[i].batchNumber == drug.batchNumber &&
            previous[i].barcode == drug.barcode) {
            m_keys.append(std::move(previousKeys[i]));
            continue;
        }
        QString key;
        key.reserve(drug.name.size() + drug.batchNumber.size() + (drug.barcode ? drug.barcode->size() : 0) + 2);
        key += drug.name;
        key += QLatin1Char('\n');
        key += drug.batchNumber;
        key += QLatin1Char('\n');
        if (drug.barcode)
            key += *drug.barcode;
        m_keys.append(std::move(key).toLower());
    }
    m_loaded = true;
    refilter();
}

void DrugSearchModel::setSearchText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    refilter();
}

void DrugSearchModel::refilter()
{
    beginResetModel();
    m_rows.clear();
    m_matchCount = 0;
    if (!m_text.isEmpty()) {
        const QString needle = m_text.toLower();
        const bool spansFields = needle.contains(QLatin1Char('\n'));
        for (int i = 0; i < m_keys.size(); ++i) {
            if (spansFields ? !matches(std::as_const(m_drugs)[i], m_text) : !std::as_const(m_keys)[i].contains(needle))
                continue;
            ++m_matchCount;
            if (m_rows.size() < maxShown)
                m_rows.append(i);
        }
        groupBatches();
    }
    endResetModel();
}

void DrugSearchModel::groupBatches()
{
    // The shown rows are few: a hash of names over them costs next to nothing per keystroke.
    const QList<Drug>& drugs = m_drugs;
    QHash<QString, int> firstRow;
    for (int row = 0; row < m_rows.size(); ++row) {
        const QString& name = drugs[m_rows[row]].name;
        if (!firstRow.contains(name))
            firstRow.insert(name, row);
    }
    if (firstRow.size() == m_rows.size())
        return;
    const QDateTime now = Clock::now();
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](int a, int b) {
        const Drug& first = drugs[a];
        const Drug& second = drugs[b];
        const int groupA = firstRow.value(first.name);
        const int groupB = firstRow.value(second.name);
        if (groupA != groupB)
            return groupA < groupB;
        return fefo::before(first, second, now);
    });
}

const Drug& DrugSearchModel::drugAt(int row) const { return m_drugs[m_rows.at(row)]; }

QList<Drug> DrugSearchModel::batchesWithBarcode(const QString& barcode) const
{
    QList<Drug> batches;
    if (barcode.isEmpty())
        return batches;
    for (const Drug& drug : m_drugs)
        if (drug.barcode && *drug.barcode == barcode)
            batches.append(drug);
    return batches;
}

QList<Drug> DrugSearchModel::batchesOf(const QString& name) const
{
    QList<Drug> batches;
    for (const Drug& drug : m_drugs)
        if (drug.name == name)
            batches.append(drug);
    return batches;
}

int DrugSearchModel::firstAddableRow() const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (drugAt(row).quantity >= 1)
            return row;
    }
    return -1;
}

int DrugSearchModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant DrugSearchModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() >= rowCount())
        return {};
    const Drug& drug = drugAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return drug.name;
    case Qt::AccessibleTextRole: {
        QString text = drug.name + QStringLiteral(", ") + subtitle(drug);
        if (const QString badge = data(index, BadgeRole).toString(); !badge.isEmpty())
            text += QStringLiteral(", ") + badge;
        return text;
    }
    case Qt::ToolTipRole:
        return drug.genericName ? drug.name + QStringLiteral(" (") + *drug.genericName + QLatin1Char(')') : drug.name;
    case DrugIdRole:
        return drug.id;
    case SubtitleRole:
        return subtitle(drug);
    case ExpiredRole:
        return fefo::isExpired(drug, Clock::now());
    case BadgeRole: {
        const QDateTime now = Clock::now();
        return fefo::isExpired(drug, now)     ? QStringLiteral("Expired")
               : fefo::expiresSoon(drug, now) ? QStringLiteral("Expires soon")
                                              : QString();
    }
    case BadgeColorRole:
        return QColor::fromRgb(fefo::isExpired(drug, Clock::now()) ? 0xFFF44336 : 0xFFFF9800);
    case CanAddRole:
        return drug.quantity >= 1;
    default:
        return {};
    }
}

Qt::ItemFlags DrugSearchModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() >= rowCount())
        return Qt::NoItemFlags;
    // A batch with nothing on hand is listed but shown disabled, and cannot be picked.
    if (drugAt(index.row()).quantity < 1)
        return Qt::ItemNeverHasChildren;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
