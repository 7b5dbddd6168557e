#pragma once

#include "database/drug_list_row.h"
#include "database/live_query.h"
#include "database/records.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// The search results of the sales screen: the drugs of the live catalogue whose name, batch number
// or barcode contains the search text, in the catalogue's order except that the batches of one
// drug stand together where the drug first appears, first expiry first out (expired ones last).
// Only the first maxShown matches become rows, so a short text over a catalogue of 100,000 batches still
// gives a small list and every keystroke costs one scan over the lower-case keys made on the database worker,
// nothing more. A sale that changes a few drugs changes those rows only.
class DrugSearchModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DrugSearchModel)
public:
    static constexpr int maxShown = 100;

    enum Role {
        DrugIdRole = Qt::UserRole + 1,
        SubtitleRole,   // "Batch: ... | Expiry: ..."
        StockRole,      // "Stock: ... <unit>"
        PriceRole,      // "UGX 2500.0"
        ExpiredRole,    // bool: the batch's expiry moment has passed (Clock::now())
        CanAddRole,     // bool: at least one unit on hand
        BadgeRole,      // "Expired", "Expires soon" (within 30 days) or empty
        BadgeColorRole, // red for expired, orange for expiring soon
    };

    explicit DrugSearchModel(QObject* parent = nullptr);

    // A drug matches when the lower-cased text occurs in its lower-cased name, batch number or
    // barcode (when it has one). Plain substring test, no trimming; the generic name is not searched.
    static bool matches(const Drug& drug, const QString& text);
    // "Batch: B1 | Expiry: 31/12/2026"
    static QString subtitle(const Drug& drug);
    // "Stock: 7 tablet"
    static QString stockText(const Drug& drug);
    // The price as the shortest decimal that reads back the same, with a fractional part: "UGX 2500.0"
    static QString priceText(const Drug& drug);

    // A delivery of the live catalogue: the query's own list (kept by reference, not copied) and
    // what changed in it.
    void setRows(const QList<DrugListRow>& rows, const RowChanges& changes);
    // A fixed list instead (tests, tools); the keys are made here.
    void setDrugs(const QList<Drug>& drugs);
    bool hasDrugs() const { return m_loaded; }
    void setSearchText(const QString& text);
    QString searchText() const { return m_text; }

    // All matches, of which at most maxShown are rows.
    int matchCount() const { return m_matchCount; }
    const Drug& drugAt(int row) const;
    // The batches of the catalogue as last delivered that pass the test, in its order.
    QList<Drug> batchesWhere(const std::function<bool(const Drug&)>& test) const;
    // The batches whose barcode, or one of whose packs' barcode, equals the text exactly, as a
    // scanner types it.
    QList<Drug> batchesWithBarcode(const QString& barcode) const;
    // The batches of the drug: every drug of the catalogue with exactly its name.
    QList<Drug> batchesOf(const QString& name) const;
    // The first row whose drug can be added, or -1.
    int firstAddableRow() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const QList<DrugListRow>& drugs() const { return m_live ? *m_live : m_own; }
    bool matchesAt(qsizetype position) const;
    void refilter();
    // The shown rows: the first maxShown matches, batches of one drug grouped.
    std::vector<qsizetype> shownRows() const;

    const QList<DrugListRow>* m_live = nullptr;
    QList<DrugListRow> m_own;
    QByteArray m_needle;              // the search text lower-cased, as the keys hold it
    std::vector<qsizetype> m_matches; // positions in the list of every match, ascending
    std::vector<qsizetype> m_rows;    // positions of the shown rows, in their order
    int m_matchCount = 0;
    QString m_text;
    bool m_loaded = false;
};
