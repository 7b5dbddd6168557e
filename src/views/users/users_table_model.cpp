#include "views/users/users_table_model.h"

#include "config/app_theme.h"
#include "util/displayed_order.h"
#include "util/formatting.h"
#include "views/users/user_directory.h"

#include <QColor>
#include <algorithm>

UsersTableModel::UsersTableModel(Kind kind, QObject* parent) : QAbstractTableModel(parent), m_kind(kind) {}

void UsersTableModel::setUsers(const QList<User>& users)
{
    m_all = users;
    refilter();
}

void UsersTableModel::setSearchText(const QString& text)
{
    if (text == m_search)
        return;
    m_search = text;
    refilter();
}

void UsersTableModel::setDeactivationDates(const QList<DeactivationDate>& dates)
{
    m_deactivatedAt.clear();
    for (const DeactivationDate& entry : dates)
        m_deactivatedAt.insert(entry.username, entry.deactivatedAt);
    if (m_kind == Kind::Inactive && m_sortColumn == DateColumn)
        refilter();
    else if (m_kind == Kind::Inactive && !m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, DateColumn), index(int(m_rows.size()) - 1, DateColumn));
}

void UsersTableModel::setLockedOut(const QList<qint64>& userIds)
{
    const QSet<qint64> locked(userIds.begin(), userIds.end());
    if (locked == m_lockedOut)
        return;
    m_lockedOut = locked;
    refilter(); // the rows' action buttons follow
}

void UsersTableModel::refilter()
{
    beginResetModel();
    m_rows = Users::filterUsers(m_all, m_kind == Kind::Active, m_search);
    sortRows();
    endResetModel();
}

void UsersTableModel::sort(int column, Qt::SortOrder order)
{
    if (column >= ActionsColumn || (column == m_sortColumn && order == m_sortOrder))
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    refilter();
}

void UsersTableModel::sortRows()
{
    if (m_sortColumn < 0)
        return;
    const auto before = [this](const User& a, const User& b) {
        if (m_sortColumn == DateColumn)
            return dateOf(a) < dateOf(b);
        return DisplayedOrder::compare(columnText(a, m_sortColumn), columnText(b, m_sortColumn)) < 0;
    };
    if (m_sortOrder == Qt::AscendingOrder)
        std::stable_sort(m_rows.begin(), m_rows.end(), before);
    else
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [&](const User& a, const User& b) { return before(b, a); });
}

QString UsersTableModel::columnText(const User& user, int column)
{
    switch (column) {
    case UsernameColumn:
        return user.username;
    case FullNameColumn:
        return user.fullName;
    case EmailColumn:
        return user.email;
    case PhoneColumn:
        return user.phone;
    case RoleColumn:
        return user.role;
    default:
        return {};
    }
}

QDateTime UsersTableModel::dateOf(const User& user) const
{
    if (m_kind == Kind::Inactive)
        return m_deactivatedAt.value(user.username, user.createdAt);
    return user.lastLogin.value_or(QDateTime());
}

int UsersTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int UsersTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString UsersTableModel::dateText(const User& user) const
{
    if (m_kind == Kind::Inactive) {
        // The account table keeps no deactivation date: the activity log does, and the creation
        // date stands in for accounts deactivated some other way.
        return Fmt::shownDate(dateOf(user));
    }
    if (isLockedOut(user))
        return QStringLiteral("Locked out");
    return user.lastLogin ? Fmt::shownDateTime(*user.lastLogin) : QStringLiteral("Never");
}

QVariant UsersTableModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const User& user = m_rows.at(index.row());
    const bool active = m_kind == Kind::Active;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        if (index.column() == DateColumn)
            return dateText(user);
        if (index.column() < DateColumn)
            return columnText(user, index.column());
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    case Qt::ForegroundRole: {
        if (active && index.column() == DateColumn && isLockedOut(user))
            return QColor::fromRgb(AppTheme::error);
        const bool grey = !active || (index.column() == DateColumn && !user.lastLogin);
        return QColor::fromRgb(grey ? AppTheme::textHint : AppTheme::textPrimary);
    }
    case DotColorRole:
        return QColor::fromRgb(active ? AppTheme::primary : AppTheme::textHint);
    case BadgeColorRole:
        return QColor::fromRgb(active ? Users::roleColor(user.role) : Users::unknownRoleColor);
    case UserIdRole:
        return user.id;
    default:
        return {};
    }
}

QVariant UsersTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case UsernameColumn:
        return QStringLiteral("Username");
    case FullNameColumn:
        return QStringLiteral("Full Name");
    case EmailColumn:
        return QStringLiteral("Email");
    case PhoneColumn:
        return QStringLiteral("Phone");
    case RoleColumn:
        return QStringLiteral("Role");
    case DateColumn:
        return m_kind == Kind::Active ? QStringLiteral("Last Login") : QStringLiteral("Deactivated");
    case ActionsColumn:
        return QStringLiteral("Actions");
    default:
        return {};
    }
}
