#include "database/drug_list_row.h"

#include "database/connection.h"

#include <QSet>

namespace {

// Texts that repeat across many rows, kept once per worker thread. Bounded: a catalogue whose
// texts never repeat only churns through it.
class SharedTexts {
public:
    void share(QString& text)
    {
        if (text.isEmpty())
            return;
        if (const auto it = m_texts.constFind(text); it != m_texts.constEnd()) {
            text = *it;
            return;
        }
        if (m_texts.size() >= 8192)
            m_texts.clear();
        m_texts.insert(text);
    }
    void share(std::optional<QString>& text)
    {
        if (text)
            share(*text);
    }

private:
    QSet<QString> m_texts;
};

} // namespace

DrugListRow DrugListRow::of(const Drug& drug)
{
    return {drug, DrugSearchKey::of(drug), drug.expiryDate.toMSecsSinceEpoch()};
}

DrugListRow DrugListRow::fromRow(const Row& row)
{
    thread_local SharedTexts shared;
    // The stored seconds are read as they are: no local-time conversion per row.
    constexpr int expiryField = int(Drug::Column::expiryDate);
    DrugListRow item{Drug::fromRow(row), {}, row.integer(expiryField) * 1000};
    Drug& drug = item.drug;
    shared.share(drug.name);
    shared.share(drug.genericName);
    shared.share(drug.supplier);
    shared.share(drug.supplierContact);
    shared.share(drug.unit);
    item.key = DrugSearchKey::of(drug);
    return item;
}

LiveQuery<DrugListRow> drugListRows(const LiveQuery<Drug>& source)
{
    const RowListSpec& spec = source.rowListSpec();
    if (!spec.table.isEmpty())
        return LiveQuery<DrugListRow>::rowList(source.hub(), spec);
    auto runner = [sql = source.sql(), args = source.args()](Connection& c) {
        QList<DrugListRow> rows;
        c.forEachRow(sql, args, &Drug::table(),
                     [&](const Row& row) { rows.append(DrugListRow::fromRow(row)); });
        return rows;
    };
    return LiveQuery<DrugListRow>(source.hub(), source.sql(), source.args(), source.tables(),
                                  std::move(runner));
}
