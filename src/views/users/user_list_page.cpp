#include "views/users/user_list_page.h"

#include "config/app_theme.h"
#include "views/users/user_cell_delegate.h"
#include "widgets/header_sorting.h"
#include "widgets/item_view_accessible.h"
#include "widgets/progress_ring.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStackedLayout>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int rowHeight = 52;

// The full name and the e-mail give way first when room is short (their texts are elided down to
// these widths); only below that does the table scroll sideways.
constexpr int leastFullNameWidth = 130;
constexpr int leastEmailWidth = 160;
constexpr int activeActionsWidth = 124;
constexpr int actionButtonWidth = 36;
constexpr int headerPadding = 2 * 10 + 4; // the style sheet's section padding, and some air
constexpr int inactiveActionsWidth = 90;

// Gives the page the width each column's cells ask for.
class FittingTableView final : public QTableView {
public:
    using QTableView::QTableView;
    using QTableView::sizeHintForColumn;
};

} // namespace

UserListPage::UserListPage(UsersTableModel::Kind kind, QWidget* parent)
    : QWidget(parent), m_model(new UsersTableModel(kind, this))
{
    const bool active = kind == UsersTableModel::Kind::Active;
    setObjectName(active ? QStringLiteral("activeUsersPage") : QStringLiteral("inactiveUsersPage"));
    m_stack = new QStackedLayout(this);

    m_loading = new QWidget(this);
    auto* loadingLayout = new QVBoxLayout(m_loading);
    auto* ring = new ProgressRing(QColor::fromRgb(AppTheme::primary), 36, m_loading);
    ring->setAccessibleName(QStringLiteral("Loading"));
    loadingLayout->addWidget(ring, 0, Qt::AlignCenter);
    m_stack->addWidget(m_loading);

    m_empty = new QWidget(this);
    auto* emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->addStretch(1);
    auto* emptyIcon = new QLabel(m_empty);
    emptyIcon->setPixmap(AppTheme::pixmap(QStringLiteral("people"), QColor::fromRgb(AppTheme::textHint), 64));
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyIcon);
    m_emptyText = new QLabel(
        active ? QStringLiteral("No active users found") : QStringLiteral("No inactive users"), m_empty);
    m_emptyText->setObjectName(QStringLiteral("emptyText"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setFont(AppTheme::font(16, 500));
    m_emptyText->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textHint).name()));
    emptyLayout->addWidget(m_emptyText);
    emptyLayout->addStretch(2);
    m_stack->addWidget(m_empty);

    m_table = new FittingTableView(this);
    m_table->setObjectName(active ? QStringLiteral("activeUsersTable")
                                  : QStringLiteral("inactiveUsersTable"));
    m_table->setAccessibleName(active ? QStringLiteral("Active Users") : QStringLiteral("Inactive Users"));
    AppTheme::setupTable(m_table);
    m_table->setFont(AppTheme::font(13));
    m_table->setModel(m_model);
    m_table->setItemDelegate(new UserCellDelegate(m_table));
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->verticalHeader()->setDefaultSectionSize(rowHeight);
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->horizontalHeader()->setFixedHeight(44);
    m_table->viewport()->installEventFilter(this);
    // The row buttons are index widgets, which Qt's own table interface leaves out of the tree.
    ItemViewAccessible::attach(m_table);
    HeaderSorting::enable(m_table, {UsersTableModel::ActionsColumn});
    m_stack->addWidget(m_table);

    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        rebuildActions();
        updateState();
        fitColumns();
    });
    connect(m_model, &QAbstractItemModel::dataChanged, this, &UserListPage::fitColumns);
    updateState();
}

void UserListPage::setUsers(const QList<User>& users)
{
    m_loaded = true;
    m_model->setUsers(users);
    updateState();
}

void UserListPage::setLoadFailed()
{
    m_loaded = false;
    updateState();
}

void UserListPage::setSearchText(const QString& text)
{
    m_model->setSearchText(text);
}

bool UserListPage::isLoading() const
{
    return m_stack->currentWidget() == m_loading;
}

bool UserListPage::isShowingEmptyNotice() const
{
    return m_stack->currentWidget() == m_empty;
}

QString UserListPage::emptyText() const
{
    return m_emptyText->text();
}

void UserListPage::updateState()
{
    if (!m_loaded)
        m_stack->setCurrentWidget(m_loading);
    else if (m_model->rowCount() == 0)
        m_stack->setCurrentWidget(m_empty);
    else
        m_stack->setCurrentWidget(m_table);
}

QToolButton* UserListPage::actionButton(const QString& tooltip, const QString& iconName, QRgb color,
                                        QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(AppTheme::icon(iconName, QColor::fromRgb(color), 20));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QWidget* UserListPage::actionsFor(int row)
{
    // Accounts of one pharmacy are few, so real buttons per row (focusable and readable by screen
    // readers) cost nothing here.
    auto* cell = new QWidget;
    cell->setObjectName(QStringLiteral("actions"));
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->setSpacing(2);
    const User user = m_model->userAt(row);
    auto connectTo = [this, user](QToolButton* button, void (UserListPage::*signal)(const User&)) {
        connect(button, &QToolButton::clicked, this, [this, user, signal] { Q_EMIT(this->*signal)(user); });
    };
    if (m_model->kind() == UsersTableModel::Kind::Active) {
        auto* edit = actionButton(QStringLiteral("Edit"), QStringLiteral("edit"), AppTheme::secondary, cell);
        edit->setObjectName(QStringLiteral("editButton"));
        connectTo(edit, &UserListPage::editRequested);
        auto* reset =
            actionButton(QStringLiteral("Reset Password"), QStringLiteral("key"), AppTheme::warning, cell);
        reset->setObjectName(QStringLiteral("resetPasswordButton"));
        connectTo(reset, &UserListPage::resetPasswordRequested);
        auto* deactivate =
            actionButton(QStringLiteral("Deactivate"), QStringLiteral("block"), AppTheme::error, cell);
        deactivate->setObjectName(QStringLiteral("deactivateButton"));
        connectTo(deactivate, &UserListPage::deactivateRequested);
        layout->addWidget(edit);
        layout->addWidget(reset);
        layout->addWidget(deactivate);
        if (m_model->isLockedOut(user)) {
            auto* unlock =
                actionButton(QStringLiteral("Unlock Account"), QStringLiteral("lock"), AppTheme::error, cell);
            unlock->setObjectName(QStringLiteral("unlockAccountButton"));
            connectTo(unlock, &UserListPage::unlockRequested);
            layout->addWidget(unlock);
        }
    } else {
        auto* reactivate = actionButton(QStringLiteral("Reactivate"), QStringLiteral("check_circle"),
                                        AppTheme::primary, cell);
        reactivate->setObjectName(QStringLiteral("reactivateButton"));
        connectTo(reactivate, &UserListPage::reactivateRequested);
        layout->addWidget(reactivate);
    }
    layout->addStretch(1);
    return cell;
}

void UserListPage::rebuildActions()
{
    // A reset drops the index widgets of the old rows; every row gets fresh ones for its account.
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_table->setIndexWidget(m_model->index(row, UsersTableModel::ActionsColumn), actionsFor(row));
}

bool UserListPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

void UserListPage::fitColumns()
{
    if (m_model->rowCount() == 0)
        return;
    QHeaderView* header = m_table->horizontalHeader();
    bool anyLockedOut = false;
    for (int row = 0; row < m_model->rowCount(); ++row)
        anyLockedOut = anyLockedOut || m_model->isLockedOut(m_model->userAt(row));
    const int actions = m_model->kind() == UsersTableModel::Kind::Active
                            ? activeActionsWidth + (anyLockedOut ? actionButtonWidth : 0)
                            : inactiveActionsWidth;
    const int available = m_table->viewport()->width() - actions;
    constexpr int count = UsersTableModel::ActionsColumn;

    // Each column as wide as its widest cell or its title, from the few rows of the list.
    int widths[count];
    int total = 0;
    for (int c = 0; c < count; ++c) {
        const int title =
            header->fontMetrics().horizontalAdvance(m_model->headerData(c, Qt::Horizontal).toString());
        const int cells = static_cast<FittingTableView*>(m_table)->sizeHintForColumn(c);
        widths[c] = qMax(title + headerPadding, cells);
        total += widths[c];
    }
    // Still too narrow once the name and e-mail have given way (a 1024 px window): the phone goes,
    // so that the row's buttons stay in sight; editing the account shows it.
    const int leastTotal = total - qMax(0, widths[UsersTableModel::EmailColumn] - leastEmailWidth) -
                           qMax(0, widths[UsersTableModel::FullNameColumn] - leastFullNameWidth);
    const bool withPhone = leastTotal <= available;
    m_table->setColumnHidden(UsersTableModel::PhoneColumn, !withPhone);
    if (!withPhone) {
        total -= widths[UsersTableModel::PhoneColumn];
        widths[UsersTableModel::PhoneColumn] = 0;
    }
    if (total > available) {
        int excess = total - available;
        for (auto [column, least] : {std::pair{int(UsersTableModel::EmailColumn), leastEmailWidth},
                                     std::pair{int(UsersTableModel::FullNameColumn), leastFullNameWidth}}) {
            const int give = qBound(0, widths[column] - least, excess);
            widths[column] -= give;
            excess -= give;
        }
    } else {
        // Spare room goes to the columns in proportion to their widths.
        const int spare = available - total;
        int given = 0;
        for (int c = 0; c < count; ++c) {
            const int extra = c == count - 1 ? spare - given : spare * widths[c] / total;
            widths[c] += extra;
            given += extra;
        }
    }
    for (int c = 0; c < count; ++c)
        header->resizeSection(c, widths[c]);
    header->resizeSection(UsersTableModel::ActionsColumn, actions);
}
