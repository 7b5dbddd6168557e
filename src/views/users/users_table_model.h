#pragma once

#include "database/operations_users.h"
#include "database/records.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>

// The rows of one list tab of the users screen: the active or the inactive accounts of the live
// list, in list order, narrowed by the search text. Filtering happens here, so a keystroke costs
// one pass over the accounts and one reset of the view.
class UsersTableModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UsersTableModel)
public:
    enum class Kind { Active, Inactive };
    // "Last Login" for active accounts, "Deactivated" for inactive ones.
    enum Column {
        UsernameColumn,
        FullNameColumn,
        EmailColumn,
        PhoneColumn,
        RoleColumn,
        DateColumn,
        ActionsColumn,
        ColumnCount
    };
    enum DataRole {
        DotColorRole = Qt::UserRole + 1, // QColor of the dot before the username
        BadgeColorRole,                  // QColor of the role badge
        UserIdRole,
    };

    explicit UsersTableModel(Kind kind, QObject* parent = nullptr);

    Kind kind() const { return m_kind; }
    // Every account of the live list; the model keeps the ones of its tab.
    void setUsers(const QList<User>& users);
    void setSearchText(const QString& text);
    void setDeactivationDates(const QList<DeactivationDate>& dates);
    // The accounts locked out after failed sign-ins: their date cell says so.
    void setLockedOut(const QList<qint64>& userIds);
    bool isLockedOut(const User& user) const { return m_lockedOut.contains(user.id); }
    const User& userAt(int row) const { return m_rows.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // By a column's values (dates as dates); column -1 restores the list's own order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void refilter();
    void sortRows();
    // The moment the date column shows; null for "Never".
    QDateTime dateOf(const User& user) const;
    QString dateText(const User& user) const;
    // The text of the account's column (the date column excepted), as shown and as sorted.
    static QString columnText(const User& user, int column);

    Kind m_kind;
    QList<User> m_all;
    QList<User> m_rows;
    QString m_search;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QHash<QString, QDateTime> m_deactivatedAt;
    QSet<qint64> m_lockedOut;
};
