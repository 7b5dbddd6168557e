#include "views/sales/drug_search_model.h"

#include "util/clock.h"
#include "util/formatting.h"

DrugSearchModel::DrugSearchModel(QObject* parent) : QAbstractListModel(parent) {}

bool DrugSearchModel::matches(const Drug& drug, const QString& text)
{
    const QString needle = text.toLower();
    return drug.name.toLower().contains(needle) || drug.batchNumber.toLower().contains(needle) ||
           (drug.barcode && drug.barcode->toLower().contains(needle));
}

QString DrugSearchModel::subtitle(const Drug& drug)
{
    return QStringLiteral("Batch: %1 | Stock: %2 | UGX %3")
        .arg(drug.batchNumber, QString::number(drug.quantity), fmt::shortestDouble(drug.sellingPrice));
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
    }
    endResetModel();
}

const Drug& DrugSearchModel::drugAt(int row) const { return m_drugs[m_rows.at(row)]; }

std::optional<Drug> DrugSearchModel::scannedDrug(const QString& text) const
{
    if (text.isEmpty())
        return std::nullopt;
    std::optional<Drug> found;
    for (const Drug& drug : m_drugs) {
        if (!drug.barcode || *drug.barcode != text || drug.quantity < 1)
            continue;
        if (found)
            return std::nullopt; // two batches under one code: the cashier picks the batch
        found = drug;
    }
    return found;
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
        if (data(index, ExpiredRole).toBool())
            text += QStringLiteral(", Expired");
        return text;
    }
    case Qt::ToolTipRole:
        return drug.genericName ? drug.name + QStringLiteral(" (") + *drug.genericName + QLatin1Char(')') : drug.name;
    case DrugIdRole:
        return drug.id;
    case SubtitleRole:
        return subtitle(drug);
    case ExpiredRole:
        return drug.expiryDate.isValid() && drug.expiryDate < Clock::now();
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
