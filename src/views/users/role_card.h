#pragma once

#include "views/users/user_directory.h"

#include <QAbstractButton>
#include <QFrame>

class QLabel;

// The clickable top of a role card: symbol, role name, the number of permissions and an arrow.
// A checkable button, so that the mouse, the keyboard and screen readers can all open the card.
class RoleCardHeader final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RoleCardHeader)
public:
    explicit RoleCardHeader(const Users::RoleDescription& role, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_arrow = nullptr;
};

// A collapsible card of the "Roles & Permissions" tab, collapsed at first: expanding it lists the
// role's permission texts, each behind a green check mark.
class RoleCard final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RoleCard)
public:
    explicit RoleCard(const Users::RoleDescription& role, QWidget* parent = nullptr);

    bool isExpanded() const;
    void setExpanded(bool expanded);
    RoleCardHeader* header() const { return m_header; }
    QStringList shownPermissions() const;

private:
    RoleCardHeader* m_header = nullptr;
    QWidget* m_body = nullptr;
};
