#pragma once

#include "views/users/users_table_model.h"

#include <QWidget>

class QLabel;
class QStackedLayout;
class QTableView;
class QToolButton;

// One list tab of the users screen: a progress indicator until the first delivery (and after a
// failed one), a grey notice when no account is left after the search, else the table. Each row
// ends with its action buttons ("Edit", "Reset Password", "Deactivate" for active accounts, and
// "Unlock Account" for one locked out after failed sign-ins; "Reactivate" for inactive ones), which
// report the row's account.
class UserListPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UserListPage)
public:
    explicit UserListPage(UsersTableModel::Kind kind, QWidget* parent = nullptr);

    UsersTableModel* model() const { return m_model; }
    QTableView* table() const { return m_table; }

    void setUsers(const QList<User>& users);
    // A failed delivery: the progress indicator shows until the next list arrives.
    void setLoadFailed();
    void setSearchText(const QString& text);

    bool isLoading() const;
    bool isShowingEmptyNotice() const;
    QString emptyText() const;

Q_SIGNALS:
    void editRequested(const User& user);
    void resetPasswordRequested(const User& user);
    void deactivateRequested(const User& user);
    void reactivateRequested(const User& user);
    void unlockRequested(const User& user);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateState();
    void rebuildActions();
    QWidget* actionsFor(int row);
    QToolButton* actionButton(const QString& tooltip, const QString& iconName, QRgb color, QWidget* parent);
    void fitColumns();

    UsersTableModel* m_model;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_emptyText = nullptr;
    QTableView* m_table = nullptr;
    bool m_loaded = false;
};
