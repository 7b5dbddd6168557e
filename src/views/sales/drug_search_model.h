#pragma once

#include "database/records.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVector>
#include <optional>

// The search results of the sales screen: the drugs of the live catalogue whose name, batch number
// or barcode contains the search text, in the catalogue's order except that the batches of one
// drug stand together where the drug first appears, first expiry first out (expired ones last).
// Only the first maxShown matches
// become rows, so a short text over a catalogue of 100,000 batches still gives a small list and
// every keystroke costs one scan over prepared lower-case keys, nothing more.
class DrugSearchModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DrugSearchModel)
public:
    static constexpr int maxShown = 100;

    enum Role {
        DrugIdRole = Qt::UserRole + 1,
        SubtitleRole,   // "Batch: ... | Expiry: ... | Stock: ... <unit> | UGX 2500.0"
        ExpiredRole,    // bool: the batch's expiry moment has passed (Clock::now())
        CanAddRole,     // bool: at least one unit on hand
        BadgeRole,      // "Expired", "Expires soon" (within 30 days) or empty
        BadgeColorRole, // red for expired, orange for expiring soon
    };

    explicit DrugSearchModel(QObject* parent = nullptr);

    // A drug matches when the lower-cased text occurs in its lower-cased name, batch number or
    // barcode (when it has one). Plain substring test, no trimming; the generic name is not searched.
    static bool matches(const Drug& drug, const QString& text);
    // "Batch: B1 | Expiry: 31/12/2026 | Stock: 7 tablet | UGX 2500.0"
    static QString subtitle(const Drug& drug);

    // A new delivery of the live catalogue; the current search runs again over it.
    void setDrugs(const QList<Drug>& drugs);
    bool hasDrugs() const { return m_loaded; }
    void setSearchText(const QString& text);
    QString searchText() const { return m_text; }

    // All matches, of which at most maxShown are rows.
    int matchCount() const { return m_matchCount; }
    const Drug& drugAt(int row) const;
    // The whole catalogue as last delivered.
    const QList<Drug>& drugs() const { return m_drugs; }
    // The batches whose barcode equals the text exactly, as a scanner types it.
    QList<Drug> batchesWithBarcode(const QString& barcode) const;
    // The batches of the drug: every drug of the catalogue with exactly its name.
    QList<Drug> batchesOf(const QString& name) const;
    // The first row whose drug can be added, or -1.
    int firstAddableRow() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void refilter();
    void groupBatches();

    QList<Drug> m_drugs;
    // Per drug, "name\nbatch\nbarcode" lower-cased, parallel to m_drugs: one substring test per
    // drug, and a text without a line break cannot match across two fields.
    QVector<QString> m_keys;
    QVector<int> m_rows;  // indexes into m_drugs, at most maxShown
    int m_matchCount = 0;
    QString m_text;
    bool m_loaded = false;
};
