#pragma once

#include "database/drug_filter.h"
#include "database/drug_list_row.h"
#include "database/records.h"
#include "views/inventory/drug_catalogue.h"
#include "views/inventory/drug_row_marks.h"

#include <QAbstractTableModel>
#include <QList>

// One inventory tab's rows: the drugs of the shared catalogue (in id order) that belong to the tab
// and pass the search and category filter. The catalogue filters once for all three tabs over
// search keys made on the database worker, so that a keystroke over 100,000 drugs is a plain scan
// and never rebuilds widgets; a sale changes the few rows it touched, nothing else. The row marks
// are judged against the moment of the last delivery or filter change.
class DrugTableModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DrugTableModel)
public:
    // The columns: the drug's fields marked for the table in its description (schema.h), in reading
    // order, then the row's actions. The positions of those the screen treats on its own:
    static const int Name;
    static const int BatchNumber;
    static const int Quantity;
    static const int Unit;
    static const int BuyingPrice;
    static const int SellingPrice;
    static const int ExpiryDate;
    static const int Supplier;
    static const int Actions;
    static const int ColumnCount;
    // The drug's field a column shows (a Drug::Column), or -1 for Actions.
    static int fieldAt(int column);
    // The fields of the table, in column order.
    static QList<int> fields(const TableInfo& table = Drug::table());
    enum Role {
        LowRole = Qt::UserRole + 1, // bool
        ExpiringRole,               // bool
        DaysLeftRole,               // qint64
        SecondLineRole,             // QString: the generic name under Name, "12 days" under Expiry Date,
                                    // "200 on order" under Quantity
        DrugIdRole,                 // qint64
    };

    // A model of its own catalogue's whole list (fill it with setDrugs).
    explicit DrugTableModel(QObject* parent = nullptr);
    // One tab of a shared catalogue.
    DrugTableModel(DrugCatalogue* catalogue, DrugCatalogue::Tab tab, QObject* parent = nullptr);

    // Plain records in place of a live list (small lists; the keys are made here). The expiring
    // bound of a catalogue made here is now + 30 days.
    void setDrugs(const QList<Drug>& drugs);
    // Sets the catalogue's filter, and so that of every tab sharing it.
    void setFilter(const DrugFilter& filter);
    const DrugFilter& filter() const { return m_catalogue->filter(); }
    DrugCatalogue* catalogue() const { return m_catalogue; }

    // True once the live list has delivered at least once.
    bool hasDelivery() const { return m_catalogue->hasDelivery(); }
    // Number of delivered drugs, before the filter and the tab's rule.
    qsizetype deliveredCount() const { return m_catalogue->size(); }
    // The drug shown in a visible row.
    const Drug& drugAt(int row) const { return rowAt(row).drug; }
    // The row that shows the drug, or -1.
    int rowOfDrug(qint64 drugId) const;
    DrugRowMarks marksAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // By a column's values (amounts, counts and dates as such); column -1 restores id order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    static QString columnTitle(int column);
    // "200 on order": under a drug's quantity while open orders bring more of it.
    static QString onOrderText(qint64 units);
    // A field's value as its cell shows it: amounts as "UGX 1,500", days as "dd/MM/yyyy".
    static QString cellText(const ColumnInfo& field, const QVariant& value);

private:
    // Puts the tab's rows in the chosen order (m_order); the caller tells the views.
    void sortRows();
    // Sorts again by that column, keeping every persistent index on its drug.
    void resort(int column, Qt::SortOrder order);
    QString displayText(const Drug& drug, int column) const;
    const std::vector<qsizetype>& visible() const { return m_catalogue->visible(m_tab); }
    // Position in visible() of a row of the model.
    size_t shownAt(int row) const { return m_sortColumn < 0 ? size_t(row) : m_order[size_t(row)]; }
    const DrugListRow& rowAt(int row) const { return m_catalogue->row(visible()[shownAt(row)]); }
    void onRowsUpdated(const QList<qsizetype>& positions);

    DrugCatalogue* m_catalogue;
    DrugCatalogue::Tab m_tab;
    bool m_appending = false;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::vector<size_t> m_order; // row -> position in visible(), while sorted
    std::vector<int> m_rowOf;    // position in visible() -> row, while sorted
};
