// The screens as a screen reader meets them: it walks the accessibility tree down from the window,
// hears each control by its name, and presses buttons through their actions. Every button a mouse
// user can press inside a table row or a list tile must be found that way, and pressing it must do
// what the click does.
#include "support/drug_fixtures.h"
#include "support/test_environment.h"
#include "views/inventory/drug_editor_dialog.h"
#include "views/my_app.h"
#include "views/navigator.h"
#include "views/reports/date_range_dialog.h"
#include "views/routes.h"
#include "views/sales/drug_search_model.h"
#include "views/sales/sales_screen.h"
#include "views/users/reset_password_dialog.h"
#include "views/users/user_list_page.h"
#include "views/users/users_screen.h"

#include <QAccessible>
#include <QLineEdit>
#include <QTabBar>
#include <QTableView>
#include <QTest>

using DrugFixtures::addDrug;

namespace {

// Every node reached from `node` that is not hidden, depth first. Inside tables and lists, and
// in their cells, it checks on the way that each child names its parent and that the parent knows
// the child's place (readers navigate both ways).
void walk(QAccessibleInterface* node, QList<QAccessibleInterface*>& out)
{
    // A hidden node ends the walk for its whole subtree, so a control inside a hidden panel counts
    // as not found. A null or invalid interface ends it the same way.
    if (!node || !node->isValid() || node->state().invisible)
        return;
    out.append(node);
    const bool itemView = node->tableInterface() || node->tableCellInterface();
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        // A node may answer null for a child. It is passed over without shifting the index that
        // the later children are compared with.
        if (!child)
            continue;
        if (itemView) {
            // On failure the macro returns from this call, so the remaining children of this node
            // are not visited; the message carries the name of the child at fault.
            QVERIFY2(child->parent() == node, qPrintable(child->text(QAccessible::Name)));
            QCOMPARE(node->indexOfChild(child), i);
        }
        walk(child, out);
    }
}

// What a reader says first about a row: its first cell's name up to any detail after a comma
// ("Paracetamol, Batch: ..." reads as "Paracetamol").
QString rowName(QAccessibleTableInterface* table, int row)
{
    return table->cellAt(row, 0)->text(QAccessible::Name).section(QStringLiteral(", "), 0, 0);
}

// Walks afresh on each call and keeps nothing between calls, so the list shows the tree as it is
// now, parents before their children. The interfaces belong to Qt's accessibility cache and must
// not be deleted by the caller.
QList<QAccessibleInterface*> nodesOf(QWidget* window)
{
    QList<QAccessibleInterface*> out;
    walk(QAccessible::queryAccessibleInterface(window), out);
    return out;
}

// Takes the first match in walk order, so of two nodes with the same role and name the outer or
// earlier one wins. Null means that no visible node matches both.
QAccessibleInterface* findNode(QWidget* window, QAccessible::Role role, const QString& name)
{
    for (QAccessibleInterface* node : nodesOf(window)) {
        if (node->role() == role && node->text(QAccessible::Name) == name)
            return node;
    }
    return nullptr;
}

// The buttons a reader finds in each row of the named table or list, by the text of the row's first cell.
QMap<QString, QStringList> rowButtons(QWidget* window, const QString& viewName)
{
    // The keys are row names: two rows with the same first cell would share one entry with their
    // buttons joined, and a row without buttons gets no entry. The tests here therefore need rows
    // with different names.
    QMap<QString, QStringList> out;
    QAccessibleInterface* view = findNode(window, QAccessible::Table, viewName);
    if (!view)
        view = findNode(window, QAccessible::List, viewName);
    // Row numbers and first cells come from the table interface, so a list must offer it too;
    // without it the result is an empty map.
    if (!view || !view->tableInterface())
        return out;
    QList<QAccessibleInterface*> nodes;
    // Starting at the view leaves out its hidden cells and also runs the parent and index checks
    // on what is below it.
    walk(view, nodes);
    for (QAccessibleInterface* node : nodes) {
        QAccessibleTableCellInterface* cell = node->tableCellInterface();
        if (!cell)
            continue;
        // The cell's own row index ties a button to its row: a button in the last column is still
        // filed under the text of column 0.
        const QString row = rowName(view->tableInterface(), cell->rowIndex());
        for (int i = 0; i < node->childCount(); ++i) {
            if (node->child(i)->role() == QAccessible::Button)
                out[row] << node->child(i)->text(QAccessible::Name);
        }
    }
    return out;
}

// The button of that name in the row whose first cell reads `row`.
QAccessibleInterface* rowButton(QWidget* window, const QString& viewName, const QString& row,
                                const QString& name)
{
    QAccessibleInterface* view = findNode(window, QAccessible::Table, viewName);
    if (!view)
        view = findNode(window, QAccessible::List, viewName);
    // A view that was not found gives a null table, which ends the loop before its first step and
    // leads to the null result.
    QAccessibleTableInterface* table = view ? view->tableInterface() : nullptr;
    for (int r = 0; table && r < table->rowCount(); ++r) {
        if (rowName(table, r) != row)
            continue;
        // The caller does not say in which column the button sits, so each one is searched. The
        // match is by name alone; the role is not compared.
        for (int c = 0; c < table->columnCount(); ++c) {
            QAccessibleInterface* cell = table->cellAt(r, c);
            for (int i = 0; i < cell->childCount(); ++i) {
                if (cell->child(i)->text(QAccessible::Name) == name)
                    return cell->child(i);
            }
        }
    }
    return nullptr;
}

// Presses as a reader would, through the action interface and without a mouse event. The press
// action must be announced first: the disabled button of an out-of-stock search tile lists no
// actions, so it would fail here.
void press(QAccessibleInterface* button)
{
    QVERIFY(button);
    QVERIFY(button->actionInterface());
    QVERIFY(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// Visibility decides, because a closed dialog can remain a child of the window until it is
// deleted. Null while none is shown lets callers poll with QTRY_VERIFY until the dialog opens.
template <class Dialog> Dialog* shownDialog(QWidget* root)
{
    for (Dialog* dialog : root->findChildren<Dialog*>()) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

// init() builds a seeded environment, the test adds its rows and signs in, open() shows the route,
// and cleanup() takes both down, so no test sees another's data.
class ScreenReaderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    // Declared after m_env, so it is also destroyed first if the object goes while both are still
    // set.
    std::unique_ptr<MyApp> m_window;

    // Callers sign in first. The wait matters because walk() skips invisible nodes, and the fixed
    // size keeps the layout the same from run to run.
    void open(const QString& route)
    {
        m_window = std::make_unique<MyApp>(route);
        m_window->resize(1280, 800);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_env->seed();
    }
    void cleanup()
    {
        // The window goes before the environment it was opened on; the other order would leave its
        // screens alive with nothing behind them.
        m_window.reset();
        m_env.reset();
    }

    void usersRowActionsAreButtonsNamedByTheirTooltips()
    {
        // Done before the window opens, so the page starts with two active accounts and the third
        // belongs to the inactive tab.
        m_env->exec(QStringLiteral("UPDATE users SET is_active = 0 WHERE username = 'stockmanager'"));
        m_env->signInAs(QStringLiteral("admin"));
        open(Routes::users);
        auto* screen = qobject_cast<UsersScreen*>(m_window->navigator()->currentScreen());
        QVERIFY(screen);
        QTRY_VERIFY(screen->activeUsersPage()->model()->rowCount() == 2);

        const QStringList active{"Edit", "Reset Password", "Deactivate"};
        // The maps are compared whole: a missing row, an extra button or another button order
        // fails.
        QCOMPARE(rowButtons(m_window.get(), QStringLiteral("Active Users")),
                 (QMap<QString, QStringList>{{"admin", active}, {"cashier", active}}));

        press(rowButton(m_window.get(), QStringLiteral("Active Users"), QStringLiteral("cashier"),
                        QStringLiteral("Reset Password")));
        QTRY_VERIFY(shownDialog<ResetPasswordDialog>(m_window.get()) != nullptr);
        shownDialog<ResetPasswordDialog>(m_window.get())->reject();

        screen->findChild<QTabBar*>(QStringLiteral("usersTabBar"))->setCurrentIndex(1);
        // Until the table is visible, rowButtons() cannot find it and would return an empty map.
        QTRY_VERIFY(screen->inactiveUsersPage()->table()->isVisible());
        QCOMPARE(rowButtons(m_window.get(), QStringLiteral("Inactive Users")),
                 (QMap<QString, QStringList>{{"stockmanager", {"Reactivate"}}}));
    }

    void inventoryRowActionsAreButtonsInTheirRows()
    {
        addDrug(*m_env, {.name = "Amoxicillin"});
        addDrug(*m_env, {.name = "Zinc", .quantity = 3});
        m_env->signInAs(QStringLiteral("stockmanager"));
        open(Routes::inventory);
        // Polls the tree itself and not the model: the size is the number of rows that already
        // carry a button.
        QTRY_VERIFY(rowButtons(m_window.get(), QStringLiteral("Drugs")).size() == 2);

        const QStringList actions{"Stock Card", "Edit", "Delete"};
        QCOMPARE(rowButtons(m_window.get(), QStringLiteral("Drugs")),
                 (QMap<QString, QStringList>{{"Amoxicillin", actions}, {"Zinc", actions}}));
        // Where the reader says the button is, the mouse finds the same button.
        QAccessibleInterface* edit = rowButton(m_window.get(), QStringLiteral("Drugs"),
                                               QStringLiteral("Zinc"), QStringLiteral("Edit"));
        QVERIFY(edit);
        QAccessibleInterface* table = findNode(m_window.get(), QAccessible::Table, QStringLiteral("Drugs"));
        // Both rect() and childAt() use screen coordinates. The first childAt() steps from the
        // table to the cell, the second from the cell to the button, and the pointers must be
        // equal.
        const QPoint centre = edit->rect().center();
        QCOMPARE(table->childAt(centre.x(), centre.y())->childAt(centre.x(), centre.y()), edit);

        press(edit);
        QTRY_VERIFY(shownDialog<DrugEditorDialog>(m_window.get()) != nullptr);
        // A field holding "Zinc" shows that the editor opened for the pressed row and not for
        // Amoxicillin.
        const auto fields = shownDialog<DrugEditorDialog>(m_window.get())->findChildren<QLineEdit*>();
        QVERIFY(
            std::any_of(fields.cbegin(), fields.cend(), [](QLineEdit* f) { return f->text() == "Zinc"; }));
    }

    void searchTilesReportStockAndTheirAddButton()
    {
        addDrug(*m_env, {.name = "Paracetamol", .quantity = 40});
        addDrug(*m_env, {.name = "Parafin", .quantity = 0});
        m_env->signInAs(QStringLiteral("cashier"));
        open(Routes::sales);
        auto* screen = qobject_cast<SalesScreen*>(m_window->navigator()->currentScreen());
        QVERIFY(screen && screen->page());
        // Both names begin with "para", so the model must reach two rows, one with 40 in stock and
        // one with none.
        QTest::keyClicks(screen->searchField(), QStringLiteral("para"));
        QTRY_VERIFY(screen->searchModel()->rowCount() == 2);

        QCOMPARE(
            rowButtons(m_window.get(), QStringLiteral("Search results")),
            (QMap<QString, QStringList>{{"Paracetamol", {"Add to Cart"}}, {"Parafin", {"Add to Cart"}}}));
        QAccessibleInterface* empty = rowButton(m_window.get(), QStringLiteral("Search results"),
                                                QStringLiteral("Parafin"), QStringLiteral("Add to Cart"));
        // The button's parent is the tile's cell. With quantity 0 both report disabled, yet the
        // button stays in the tree where a reader can find it.
        QVERIFY(empty->parent()->state().disabled);
        QVERIFY(empty->state().disabled);
        QVERIFY(empty->actionInterface()->actionNames().isEmpty());
        QAccessibleInterface* stocked =
            rowButton(m_window.get(), QStringLiteral("Search results"), QStringLiteral("Paracetamol"),
                      QStringLiteral("Add to Cart"));
        QVERIFY(!stocked->parent()->state().disabled);
        press(stocked);
        // The other tile was never pressed, so the single entry comes from this press.
        QCOMPARE(screen->cart().size(), 1);
    }

    void rangePickerNamesItsArrowsAndDisablesDaysAhead()
    {
        // The dialog is shown on its own, so no sign-in or open() is needed and m_window stays
        // null.
        DateRangeDialog picker(QDate(2026, 1, 1), QDate(2026, 6, 10), QDate(2026, 6, 1), QDate(2026, 6, 10));
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QVERIFY(findNode(&picker, QAccessible::Button, QStringLiteral("Previous month")));
        QVERIFY(findNode(&picker, QAccessible::Button, QStringLiteral("Next month")));
        // June 2026 is shown; the 20th lies after the last selectable day, the 8th before it.
        QList<QAccessibleInterface*> days;
        for (QAccessibleInterface* node : nodesOf(&picker)) {
            if (node->role() == QAccessible::Cell)
                days << node;
        }
        auto day = [&](const QString& name) -> QAccessibleInterface* {
            for (QAccessibleInterface* node : days) {
                if (node->text(QAccessible::Name) == name)
                    return node;
            }
            return nullptr;
        };
        // Checked first because the next lines dereference the result, and day() gives null for a
        // name no cell carries.
        QVERIFY(day("20") && day("8"));
        QVERIFY(day("20")->state().disabled);
        QVERIFY(!day("8")->state().disabled);
    }
};

QTEST_MAIN(ScreenReaderTest)
#include "screen_reader_test.moc"
