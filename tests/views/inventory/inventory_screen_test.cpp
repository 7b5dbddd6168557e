// The inventory screen driven through its real window: the three live tabs, the search and the
// category filter, the empty texts, the row actions and the access gate.
#include "views/inventory/inventory_test_helpers.h"

#include "config/app_theme.h"
#include "services/auth_service.h"
#include "util/clock.h"
#include "views/inventory/delete_drug_dialog.h"
#include "views/inventory/drug_editor_dialog.h"
#include "views/inventory/drug_list_tab.h"
#include "views/inventory/drug_table_delegate.h"
#include "views/inventory/drug_table_model.h"
#include "views/inventory/inventory_screen.h"
#include "views/my_app.h"
#include "views/navigator.h"
#include "views/routes.h"
#include "widgets/access_denied_page.h"
#include "widgets/message_bar.h"
#include "widgets/screen_scaffold.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>

using namespace InventoryTest;

namespace {

// A signed-in user on "/inventory" in the real application window.
class Fixture {
public:
    // The order matters: seed data first, then the sign-in, then the test's own rows, and the
    // window last. The screen thus opens with the user and the stock already in place. An empty
    // user name leaves nobody signed in.
    explicit Fixture(const QString& user = QStringLiteral("stockmanager"),
                     std::function<void(TestEnvironment&)> arrange = {})
    {
        env.seed();
        if (!user.isEmpty())
            env.signInAs(user);
        if (arrange)
            arrange(env);
        window = std::make_unique<MyApp>(Routes::inventory);
        window->resize(1280, 800);
        window->show();
    }

    // Asks the navigator anew on each call, because the screen can be rebuilt while a test runs.
    // It is null when another kind of screen is current, and the accessors below use it without a
    // check.
    InventoryScreen* screen() const
    {
        return qobject_cast<InventoryScreen*>(window->navigator()->currentScreen());
    }
    DrugListTab* tab(const QString& key) const { return screen()->drugsTab(key); }
    QLineEdit* search() const { return screen()->findChild<QLineEdit*>(QStringLiteral("inventorySearch")); }
    QComboBox* category() const
    {
        return screen()->findChild<QComboBox*>(QStringLiteral("inventoryCategory"));
    }
    QTabBar* tabs() const { return screen()->findChild<QTabBar*>(QStringLiteral("inventoryTabs")); }

    // A tab counts as delivered once it has left its loading page, whether it then shows a table
    // or its empty text. The three lists are looked at separately, so this is false while one of
    // them is still loading.
    bool delivered() const
    {
        for (const char* key : {"all", "low_stock", "expiring"}) {
            if (tab(QString::fromLatin1(key))->page() == DrugListTab::Page::Loading)
                return false;
        }
        return true;
    }

    // Gives the names as the tab shows them, filtered and sorted, so comparing with a list checks
    // the order as well.
    QStringList names(const QString& key) const
    {
        QStringList out;
        const DrugTableModel* model = tab(key)->model();
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->drugAt(row).name;
        return out;
    }

    // Rows move with sorting, filtering and deliveries, so tests look a drug up by name just
    // before they use its row. The result is -1 when the drug is not shown, and the first row when
    // two batches share a name.
    int rowOf(const QString& key, const QString& name) const
    {
        const DrugTableModel* model = tab(key)->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->drugAt(row).name == name)
                return row;
        }
        return -1;
    }

    // Clicks a row's painted action icon on the visible tab.
    void clickAction(const QString& key, const QString& name, DrugTableDelegate::Action action)
    {
        // Listed in the order of the tabs, so the position of a key is also its tab index:
        // "expiring" gives 2.
        static const QStringList keys{"all", "low_stock", "expiring"};
        tabs()->setCurrentIndex(int(keys.indexOf(key)));
        DrugTableView* table = tab(key)->table();
        // The table has to be on screen before its geometry can be used for a click.
        QTRY_VERIFY(table->isVisible());
        const int row = rowOf(key, name);
        QVERIFY2(row >= 0, qPrintable(name));
        // Scrolls first, because a row outside the viewport has no place where the mouse could hit
        // its icon.
        table->scrollTo(table->model()->index(row, 0));
        const QPoint at = table->actionRect(row, int(action)).center();
        // The icons are painted and not widgets of their own, so the click goes to the viewport,
        // at the centre of the rectangle the table reports for the action.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
    }

    // Declared before the window on purpose: members are destroyed in reverse order, so the window
    // with its live lists goes first, while the environment it works on still exists.
    TestEnvironment env;
    std::unique_ptr<MyApp> window;
};

// Two years ahead of the real clock, well outside "Expiring Soon". Drugs that should not show up
// there get this date.
const QDateTime farAway = QDateTime::currentDateTime().addYears(2);

// Four drugs that tell the tabs and filters apart. The first three match "amox" through the name,
// the generic name and the barcode. The first two are low, only Cetirizine is expired, and Zinc is
// neither. The two in the middle share category 8.
void arrangeCatalogue(TestEnvironment& env)
{
    addDrug(env, {.name = "Amoxicillin", .quantity = 15, .reorderLevel = 20, .expiry = farAway});
    addDrug(env, {.name = "Broad Spectrum",
                  .quantity = 5,
                  .expiry = farAway,
                  .categoryId = 8,
                  .genericName = QStringLiteral("amoxicillin trihydrate")});
    addDrug(env, {.name = "Cetirizine",
                  .expiry = QDateTime::currentDateTime().addDays(-1),
                  .categoryId = 8,
                  .barcode = QStringLiteral("AMOX-600")});
    addDrug(env, {.name = "Zinc", .expiry = farAway});
}

} // namespace

class InventoryScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The last message is kept in static state. Cleared before each test, a message from an
    // earlier one cannot satisfy a wait for the same text.
    void init() { MessageBar::clearLast(); }

    void tabsShowProgressThenTheirOwnLiveLists()
    {
        Fixture f(QStringLiteral("stockmanager"), arrangeCatalogue);
        QVERIFY(f.screen());
        QCOMPARE(f.screen()->scaffold()->title(), QStringLiteral("Inventory Management"));
        QCOMPARE(f.tabs()->count(), 3);
        QCOMPARE(f.tabs()->tabText(0), QStringLiteral("All Drugs"));
        QCOMPARE(f.tabs()->tabText(1), QStringLiteral("Low Stock"));
        QCOMPARE(f.tabs()->tabText(2), QStringLiteral("Expiring Soon"));
        // Nothing has been delivered before the event loop runs.
        QCOMPARE(f.tab("all")->page(), DrugListTab::Page::Loading);
        QCOMPARE(f.tab("expiring")->page(), DrugListTab::Page::Loading);
        // Lets the event loop run until the three lists have arrived. The names may be compared
        // directly from here on.
        QTRY_VERIFY(f.delivered());

        QCOMPARE(f.names("all"), (QStringList{"Amoxicillin", "Broad Spectrum", "Cetirizine", "Zinc"}));
        // 15 units under its own reorder level 20: low stock, marked orange on "All Drugs" too.
        QCOMPARE(f.names("low_stock"), (QStringList{"Amoxicillin", "Broad Spectrum"}));
        QCOMPARE(f.names("expiring"), QStringList{"Cetirizine"});
        const QModelIndex amox = f.tab("all")->model()->index(0, DrugTableModel::Quantity);
        QVERIFY(amox.data(DrugTableModel::LowRole).toBool());
        QCOMPARE(amox.data(Qt::ForegroundRole).value<QColor>(), QColor::fromRgb(AppTheme::error));

        auto* add = f.screen()->findChild<QPushButton*>(QStringLiteral("addDrugButton"));
        QCOMPARE(add->text(), QStringLiteral("Add Drug"));
        QCOMPARE(f.search()->accessibleName(), QStringLiteral("Search drugs by name, batch number..."));
        // The hint is also the accessible name, so a screen reader gets the same text that is
        // painted in the empty field.
        QCOMPARE(f.search()->placeholderText(), f.search()->accessibleName());
    }

    // Each row holds the typed text and the names expected on the three tabs. An empty list means
    // that the tab must switch to its empty text.
    void searchNarrowsEveryTabWithItsOwnEmptyText_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("all");
        QTest::addColumn<QStringList>("lowStock");
        QTest::addColumn<QStringList>("expiring");
        QTest::newRow("AMOX: name, generic name and barcode")
            << "AMOX" << QStringList{"Amoxicillin", "Broad Spectrum", "Cetirizine"}
            << QStringList{"Amoxicillin", "Broad Spectrum"} << QStringList{"Cetirizine"};
        // The batch number is made from the drug's name, so Zinc has one starting with "B-Zinc".
        // Typed in lower case it must still match.
        QTest::newRow("batch number") << "b-zinc" << QStringList{"Zinc"} << QStringList{} << QStringList{};
        QTest::newRow("supplier is not searched")
            << "acme" << QStringList{} << QStringList{} << QStringList{};
    }
    void searchNarrowsEveryTabWithItsOwnEmptyText()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, all);
        QFETCH(QStringList, lowStock);
        QFETCH(QStringList, expiring);
        Fixture f(QStringLiteral("stockmanager"), arrangeCatalogue);
        QTRY_VERIFY(f.delivered());
        // Typed key by key as a user would. The names are compared straight after, without
        // waiting, so the filter has to act within the key press on the hidden tabs too.
        QTest::keyClicks(f.search(), search);
        QCOMPARE(f.names("all"), all);
        QCOMPARE(f.names("low_stock"), lowStock);
        QCOMPARE(f.names("expiring"), expiring);
        const QList<std::pair<QString, QString>> emptyTexts{{"all", "No drugs found"},
                                                            {"low_stock", "No low stock items"},
                                                            {"expiring", "No expiring drugs"}};
        for (const auto& [key, text] : emptyTexts) {
            const bool empty = f.names(key).isEmpty();
            QCOMPARE(f.tab(key)->page(), empty ? DrugListTab::Page::Empty : DrugListTab::Page::Table);
            // Checked for tabs with rows as well: the text belongs to the tab and does not depend
            // on what the search left over.
            QCOMPARE(f.tab(key)->emptyText(), text);
        }
        // A widget on a hidden tab page is never visible, so the tab is brought to the front
        // before the label is checked.
        f.tabs()->setCurrentIndex(1);
        if (lowStock.isEmpty()) {
            auto* label = f.tab("low_stock")->findChild<QLabel*>(QStringLiteral("drugListEmptyText"));
            QVERIFY(label->isVisible());
            QCOMPARE(label->text(), QStringLiteral("No low stock items"));
        }
        f.search()->clear();
        QCOMPARE(f.names("all").size(), 4);
    }

    void categoryNarrowsEveryTab()
    {
        Fixture f(QStringLiteral("stockmanager"), arrangeCatalogue);
        // The categories arrive apart from the drugs, so both are waited for. The 11 entries are
        // "All" and ten categories.
        QTRY_VERIFY(f.delivered() && f.category()->count() == 11);
        QCOMPARE(f.category()->itemText(0), QStringLiteral("All"));
        QCOMPARE(f.category()->itemText(1), QStringLiteral("Antibiotics"));
        QCOMPARE(f.category()->currentText(), QStringLiteral("All"));

        // Its place in the seed data is what links it to categoryId 8 in arrangeCatalogue().
        choose(f.category(), QStringLiteral("Respiratory")); // seeded eighth
        QCOMPARE(f.category()->currentText(), QStringLiteral("Respiratory"));
        QCOMPARE(f.names("all"), (QStringList{"Broad Spectrum", "Cetirizine"}));
        QCOMPARE(f.names("low_stock"), QStringList{"Broad Spectrum"});
        QCOMPARE(f.names("expiring"), QStringList{"Cetirizine"});
        // Search and category together; the choice survives a new delivery.
        QTest::keyClicks(f.search(), QStringLiteral("cet"));
        QCOMPARE(f.names("all"), QStringList{"Cetirizine"});
        addDrug(f.env, {.name = "Cetirizine Syrup", .categoryId = 8});
        // Matches the search "cet" but not the chosen category, so only the syrup may join
        // Cetirizine in the list.
        addDrug(f.env, {.name = "Cetirizine Tabs", .categoryId = 1});
        QTRY_VERIFY(f.names("all").size() == 2);
        QCOMPARE(f.names("all"), (QStringList{"Cetirizine", "Cetirizine Syrup"}));

        f.search()->clear();
        choose(f.category(), QStringLiteral("All"));
        // The two additions may arrive in separate deliveries.
        QTRY_VERIFY(f.names("all").size() == 6);
    }

    void deleteAsksAndRemovesTheDrugFromEveryTab()
    {
        Fixture f(QStringLiteral("stockmanager"), [](TestEnvironment& env) {
            addDrug(env, {.name = "Zinc", .expiry = farAway});
            // With 4 units and an expiry three days ago this drug stands on all three tabs, so one
            // deletion has to change each of them.
            addDrug(env,
                    {.name = "Old Syrup", .quantity = 4, .expiry = QDateTime::currentDateTime().addDays(-3)});
        });
        QTRY_VERIFY(f.delivered());
        QCOMPARE(f.names("low_stock"), QStringList{"Old Syrup"});
        QCOMPARE(f.names("expiring"), QStringList{"Old Syrup"});

        // Cancel changes nothing.
        f.clickAction("expiring", "Old Syrup", DrugTableDelegate::Action::Delete);
        auto* dialog = waitForDialog<DeleteDrugDialog>(f.window.get());
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Delete Drug"));
        QCOMPARE(dialog->findChild<QLabel*>("deleteQuestion")->text(),
                 QStringLiteral("Are you sure you want to delete this drug?"));
        QCOMPARE(dialog->findChild<QLabel*>("deleteDrugName")->text(), QStringLiteral("Drug: Old Syrup"));
        // Shows how the helper forms batch numbers: "B-" and the first six characters of the name,
        // here "Old Sy".
        QCOMPARE(dialog->findChild<QLabel*>("deleteDrugBatch")->text(), QStringLiteral("Batch: B-Old Sy"));
        QCOMPARE(dialog->findChild<QLabel*>("deleteDrugQuantity")->text(), QStringLiteral("Quantity: 4"));
        // Closing may delete the dialog. The guarded pointer turns null then, where a plain one
        // would dangle, and the wait below accepts a deleted dialog as well as a hidden one.
        QPointer<DeleteDrugDialog> cancelled = dialog;
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!cancelled || !cancelled->isVisible());
        // Asks the database and not the model, so a row removed behind the user's back would be
        // noticed.
        QCOMPARE(f.env.count("drugs"), 2);

        // The Delete key on the current row opens the same confirmation.
        f.tabs()->setCurrentIndex(0);
        DrugTableView* table = f.tab("all")->table();
        // The key press acts on the current row, so focus and current index are set first, with
        // the row looked up by name.
        table->setFocus();
        table->setCurrentIndex(table->model()->index(f.rowOf("all", "Old Syrup"), 0));
        QTest::keyClick(table, Qt::Key_Delete);
        dialog = waitForDialog<DeleteDrugDialog>(f.window.get());
        QVERIFY(dialog);
        QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
        // The deletion finishes after the click has returned, so the message is waited for. Its
        // kind can be compared directly once the text is there.
        QTRY_VERIFY(MessageBar::lastText() == QStringLiteral("Drug deleted successfully"));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Success);
        // Every tab refreshes through its live list.
        QTRY_VERIFY(f.names("all") == QStringList{"Zinc"});
        QTRY_VERIFY(f.tab("low_stock")->page() == DrugListTab::Page::Empty &&
                    f.tab("expiring")->page() == DrugListTab::Page::Empty);
        QTRY_VERIFY(!visibleDialog<DeleteDrugDialog>(f.window.get()));
    }

    void failedDeleteKeepsTheDialogOpen()
    {
        Fixture f(QStringLiteral("stockmanager"), [](TestEnvironment& env) {
            addDrug(env, {.name = "Zinc", .expiry = farAway});
            // SQLite runs this trigger before each row is deleted and aborts the statement with
            // the given text. Reading and inserting still work, so the screen fills normally and
            // only the deletion fails.
            env.exec("CREATE TRIGGER keep_drugs BEFORE DELETE ON drugs BEGIN SELECT RAISE(ABORT, 'drug is "
                     "locked'); END");
        });
        QTRY_VERIFY(f.delivered());
        f.clickAction("all", "Zinc", DrugTableDelegate::Action::Delete);
        auto* dialog = waitForDialog<DeleteDrugDialog>(f.window.get());
        QVERIFY(dialog);
        QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
        // The message must hold both the fixed opening and the database's own reason, which the
        // next check looks for.
        QTRY_VERIFY(MessageBar::lastText().startsWith(QStringLiteral("Error deleting drug: ")));
        QVERIFY2(MessageBar::lastText().contains(QStringLiteral("drug is locked")),
                 qPrintable(MessageBar::lastText()));
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);
        QVERIFY(dialog->isVisible());
        // The button can be pressed again after the failure, so the user can retry without opening
        // the dialog anew.
        QVERIFY(dialog->deleteButton()->isEnabled());
        QCOMPARE(f.env.count("drugs"), 1);
    }

    void editingFromARowRefreshesEveryList()
    {
        Fixture f(QStringLiteral("admin"), [](TestEnvironment& env) {
            addDrug(env, {.name = "Aspirin", .expiry = farAway});
            addDrug(env, {.name = "Zinc", .quantity = 40, .expiry = farAway});
        });
        QTRY_VERIFY(f.delivered());
        f.clickAction("all", "Zinc", DrugTableDelegate::Action::Edit);
        auto* editor = waitForDialog<DrugEditorDialog>(f.window.get());
        QVERIFY(editor);
        QCOMPARE(editor->windowTitle(), QStringLiteral("Edit Drug"));
        auto* quantity = editor->findChild<QLineEdit*>(QStringLiteral("quantityField"));
        QCOMPARE(quantity->text(), QStringLiteral("40"));
        // The category list is filled after the editor opens, so the preselected entry may show up
        // a moment later.
        QTRY_VERIFY(editor->findChild<QComboBox*>("categoryIdField")->currentText() == "Antibiotics");
        // The field already holds 40. Without clearing it the typed 5 would be added to those
        // digits.
        quantity->clear();
        QTest::keyClicks(quantity, QStringLiteral("5"));
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(MessageBar::lastText() == QStringLiteral("Drug updated successfully"));
        // 5 units put the drug on the low stock list, which it was not on with 40.
        QTRY_VERIFY(f.names("low_stock") == QStringList{"Zinc"});
        // The typed change of stock is recorded as one adjustment of the difference.
        QCOMPARE(f.env.count("stock_movements"), 1);
        // The movement holds the difference and not the new stock: 5 - 40 = -35.
        QCOMPARE(f.env.scalar("SELECT quantity FROM stock_movements").toInt(), -35);
        QTRY_VERIFY(!visibleDialog<DrugEditorDialog>(f.window.get()));

        // A write from elsewhere (a sale lowering stock) reaches the open tabs too, and the row
        // the user is on stays current even when it moves.
        DrugTableView* table = f.tab("all")->table();
        // Zinc is in row 1 here, below Aspirin. Deleting Aspirin moves it to row 0, and both the
        // current index and the selection must move along.
        table->setCurrentIndex(table->model()->index(f.rowOf("all", "Zinc"), 0));
        // Written as plain SQL past the editor, so the tabs can learn of it only through their
        // live lists. 50 units also take the drug off the low stock list again.
        f.env.exec("UPDATE drugs SET quantity = 50 WHERE name = 'Zinc'");
        f.env.exec("DELETE FROM drugs WHERE name = 'Aspirin'");
        QTRY_VERIFY(f.tab("low_stock")->page() == DrugListTab::Page::Empty);
        QTRY_VERIFY(f.names("all") == QStringList{"Zinc"});
        QCOMPARE(table->currentIndex().row(), 0);
        QVERIFY(table->selectionModel()->isRowSelected(0, {}));
    }

    // After a save the drug's row is brought into view and selected, also when the list is sorted
    // and when the new drug only arrives with the next delivery.
    void savedDrugIsScrolledToAndSelected()
    {
        Fixture f(QStringLiteral("stockmanager"), [](TestEnvironment& env) {
            // More rows than the window can show, so revealing a drug needs real scrolling. The
            // numbers are padded to two digits ("Drug 02"), which makes the order by name the same
            // as the order by number.
            for (int i = 1; i <= 40; ++i)
                addDrug(env, {.name = QStringLiteral("Drug %1").arg(i, 2, 10, QLatin1Char('0')),
                              .expiry = farAway});
        });
        QTRY_VERIFY(f.delivered());
        DrugTableView* table = f.tab("all")->table();
        QTRY_VERIFY(table->isVisible());
        table->sortByColumn(DrugTableModel::Name, Qt::DescendingOrder);
        // True when the row is selected, is the current one, and has its first cell fully inside
        // the viewport. A row of -1 counts as not shown, so a missing drug fails the check.
        auto shown = [&](int row) {
            return row >= 0 && table->selectionModel()->isRowSelected(row, {}) &&
                   table->currentIndex().row() == row &&
                   table->viewport()->rect().contains(table->visualRect(table->model()->index(row, 0)));
        };

        const qint64 early = f.env.scalar("SELECT id FROM drugs WHERE name = 'Drug 02'").toLongLong();
        f.tab("all")->reveal(early);
        QVERIFY(shown(f.rowOf("all", "Drug 02")));
        // Descending from "Drug 40" in row 0, "Drug 02" stands in row 38. This confirms that the
        // check above was not met by a row that was in sight from the start.
        QVERIFY(f.rowOf("all", "Drug 02") > 30); // far down in this order

        const qint64 last = addDrug(f.env, {.name = "Drug 00", .expiry = farAway}).id;
        // This delivery has to be through before the next reveal. Otherwise the request could be
        // answered or dropped by it, and not by the one that brings the new drug.
        QTRY_VERIFY(f.rowOf("all", "Drug 00") >= 0);
        // Relies on the next stored drug getting the id after this one. The tab must remember the
        // request while it has no such row.
        f.tab("all")->reveal(last + 1); // the next drug, not stored yet
        addDrug(f.env, {.name = "Drug 00b", .expiry = farAway});
        QTRY_VERIFY(f.rowOf("all", "Drug 00b") >= 0);
        // Checked without another wait: by the time the row is in the model, it must be selected
        // and scrolled to as well.
        QVERIFY(shown(f.rowOf("all", "Drug 00b")));
    }

    // The right-click menu acts on the row under the pointer, its lower edge included; the menu key
    // on the current row.
    void theRowMenuActsOnTheRowUnderThePointer_data()
    {
        QTest::addColumn<int>("row");
        // The places near the edges catch a position that is off by a header's height or part of a
        // row, which a click in the middle could hide.
        QTest::addColumn<double>("height"); // where in the row, from its top (0..1)
        QTest::newRow("third row, middle") << 2 << 0.5;
        QTest::newRow("third row, near its bottom") << 2 << 0.9;
        QTest::newRow("first row, near its top") << 0 << 0.1;
    }
    void theRowMenuActsOnTheRowUnderThePointer()
    {
        QFETCH(int, row);
        QFETCH(double, height);
        Fixture f(QStringLiteral("stockmanager"), arrangeCatalogue);
        QTRY_VERIFY(f.delivered());
        DrugTableView* table = f.tab(QStringLiteral("all"))->table();
        QTRY_VERIFY(table->isVisible());
        // Set up before the click, because a spy records only signals sent after it was created.
        QSignalSpy cards(table, &DrugTableView::stockCardRequested);
        const QRect cell = table->visualRect(table->model()->index(row, 0));
        // visualRect() is in viewport coordinates, as the event needs. With height 0.9 the point
        // lies nine tenths down the row, where a small shift would already land on the next one.
        const QPoint at(cell.center().x(), cell.top() + int(cell.height() * height));
        // Queued before the event is sent, so that it can run from the event loop while the menu
        // is open. It picks the first entry and confirms it with Return, which also closes the
        // menu.
        QTimer::singleShot(0, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            menu->setActiveAction(menu->actions().constFirst()); // "Stock Card"
            QTest::keyClick(menu, Qt::Key_Return);
        });
        // The event carries the point twice, relative to the viewport and on the screen: the first
        // finds the row, the second is where a menu can be placed.
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
        QApplication::sendEvent(table->viewport(), &click);
        QTRY_COMPARE(cards.size(), 1);
        QCOMPARE(cards.constFirst().constFirst().toInt(), row);
        // The right click must also select the row, so the user sees which drug the menu is about.
        QVERIFY(table->selectionModel()->isRowSelected(row, {}));
    }

    // The stock manager scans a pack to find it: the drug's batches are listed and the pack's own
    // batch is the current row, for its stock card, edit or labels.
    void aScannedPackIsFound()
    {
        Fixture f(QStringLiteral("stockmanager"), [](TestEnvironment& env) {
            arrangeCatalogue(env);
            // Two batches of one drug share the barcode, so the barcode alone finds both and only
            // the batch number can tell them apart.
            addDrug(env, {.name = "Coartem", .expiry = farAway, .barcode = QStringLiteral("9506000134352")});
            const Drug late = addDrug(
                env, {.name = "Coartem", .expiry = farAway, .barcode = QStringLiteral("9506000134352")});
            // The helper derives the batch number from the name, which would give both packs the
            // same one. The second is renamed afterwards through its id.
            env.exec("UPDATE drugs SET batch_number = 'LATE' WHERE id = ?", {late.id});
        });
        QTRY_VERIFY(f.delivered());
        f.search()->setFocus();
        // A GS1 code in its readable form: 01 introduces the 14-digit item number and 10 the
        // batch. The stored barcode has 13 digits, so the leading zero of 09506000134352 must not
        // prevent the match.
        QTest::keyClicks(f.search(), QStringLiteral("(01)09506000134352(10)LATE"));
        // Return ends the input, as scanners are commonly set up to do, and starts the lookup.
        QTest::keyClick(f.search(), Qt::Key_Return);
        DrugListTab* all = f.tab(QStringLiteral("all"));
        QTRY_COMPARE(f.names("all"), (QStringList{"Coartem", "Coartem"}));
        // The focus moves from the search field to the table, so the next key press acts on the
        // found batch.
        QTRY_COMPARE(QApplication::focusWidget(), all->table());
        QCOMPARE(all->model()->drugAt(all->table()->currentIndex().row()).batchNumber,
                 QStringLiteral("LATE"));
        // An unknown code is named, and stays selected for the next scan.
        f.search()->setFocus();
        // With the old text selected, typing replaces it instead of adding to it.
        f.search()->selectAll();
        QTest::keyClicks(f.search(), QStringLiteral("6001234500094"));
        QTest::keyClick(f.search(), Qt::Key_Return);
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Barcode 6001234500094 is not in the catalogue"));
        QCOMPARE(f.search()->selectedText(), QStringLiteral("6001234500094"));
    }

    // "Expiring Soon" lists what leaves the shelf first at the top, and says of an expired batch
    // how long ago it expired.
    void expiringSoonIsInExpiryOrder()
    {
        // Taken once, so the expiries keep their exact distances from each other.
        const QDateTime now = QDateTime::currentDateTime();
        Fixture f(QStringLiteral("stockmanager"), [&](TestEnvironment& env) {
            addDrug(env, {.name = "Late", .expiry = now.addDays(20).addSecs(3600)});
            addDrug(env, {.name = "Gone", .expiry = now.addDays(-110).addSecs(-3600)});
            // The extra hour keeps the day count steady. At exactly three days ahead, the moments
            // that pass until the check would leave two whole days.
            addDrug(env, {.name = "Soon", .expiry = now.addDays(3).addSecs(3600)});
            addDrug(env, {.name = "Yesterday", .expiry = now.addDays(-1).addSecs(-3600)});
            addDrug(env, {.name = "Far", .expiry = now.addYears(2)});
        });
        QTRY_VERIFY(f.delivered());
        // The drugs were stored in another order (Late, Gone, Soon, Yesterday), so the list must
        // have been sorted. "Far" is two years ahead and stays out.
        QCOMPARE(f.names("expiring"), (QStringList{"Gone", "Yesterday", "Soon", "Late"}));
        // Finds the row by name, so the text checks do not depend on the order checked above.
        auto secondLine = [&](const QString& name) {
            return f.tab("expiring")
                ->model()
                ->index(f.rowOf("expiring", name), DrugTableModel::ExpiryDate)
                .data(DrugTableModel::SecondLineRole)
                .toString();
        };
        QCOMPARE(secondLine("Gone"), QStringLiteral("Expired 110 days ago"));
        QCOMPARE(secondLine("Yesterday"), QStringLiteral("Expired 1 day ago"));
        QCOMPARE(secondLine("Soon"), QStringLiteral("3 days"));
        // The order is the heading's: a click on another heading sorts by that one.
        QCOMPARE(f.tab("expiring")->table()->horizontalHeader()->sortIndicatorSection(),
                 int(DrugTableModel::ExpiryDate));
    }

    // On a 1024 px till the row actions stay in sight: the columns give up room, not the actions.
    void theActionsFitA1024Window()
    {
        Fixture f(QStringLiteral("stockmanager"), arrangeCatalogue);
        f.window->resize(1024, 740);
        QTRY_VERIFY(f.delivered());
        DrugTableView* table = f.tab(QStringLiteral("all"))->table();
        QTRY_VERIFY(table->isVisible());
        // The right edge of the actions column, its position plus its width, must lie within the
        // viewport. It is waited for because the columns get their widths after the resize, and a
        // failure prints the three numbers.
        QTRY_VERIFY2(table->columnViewportPosition(DrugTableModel::Actions) +
                             table->columnWidth(DrugTableModel::Actions) <=
                         table->viewport()->width(),
                     qPrintable(QStringLiteral("%1 + %2 > %3")
                                    .arg(table->columnViewportPosition(DrugTableModel::Actions))
                                    .arg(table->columnWidth(DrugTableModel::Actions))
                                    .arg(table->viewport()->width())));
        // Every heading shown still reads whole, and so does the note under an expired batch's date.
        for (int column = 0; column < DrugTableModel::Actions; ++column) {
            // A narrow window may drop a column altogether. Such a column has no heading to read.
            if (table->isColumnHidden(column))
                continue;
            const QString heading = table->model()->headerData(column, Qt::Horizontal).toString();
            // The text width in the header's own font plus 12 px of room must fit the column,
            // otherwise the heading would be cut short.
            QVERIFY2(table->horizontalHeader()->fontMetrics().horizontalAdvance(heading) + 12 <=
                         table->columnWidth(column),
                     qPrintable(heading));
        }
        // The note is measured in font size 11, with a three-digit day count to leave room for
        // batches that expired long ago.
        QVERIFY(
            QFontMetrics(AppTheme::font(11, 500)).horizontalAdvance(QStringLiteral("Expired 110 days ago")) +
                12 <=
            table->columnWidth(DrugTableModel::ExpiryDate));
        // Wide enough, the supplier is back.
        f.window->resize(1366, 740);
        // A hidden column must come back on its own when the window grows, not only disappear when
        // it shrinks.
        QTRY_VERIFY(!table->isColumnHidden(DrugTableModel::Supplier));
    }

    void addDrugOpensAnEmptyEditor()
    {
        // No drugs are added, so the tab goes from loading to its empty page. The add button must
        // work from there too.
        Fixture f;
        QTRY_VERIFY(f.delivered());
        QCOMPARE(f.tab("all")->page(), DrugListTab::Page::Empty);
        QTest::mouseClick(f.screen()->findChild<QPushButton*>(QStringLiteral("addDrugButton")),
                          Qt::LeftButton);
        auto* editor = waitForDialog<DrugEditorDialog>(f.window.get());
        QVERIFY(editor);
        // Tells a new drug from an existing one, which would open the same dialog under the title
        // "Edit Drug".
        QVERIFY(!editor->isEditing());
        QCOMPARE(editor->windowTitle(), QStringLiteral("Add New Drug"));
    }

    void usersWithoutTheInventoryPermissionSeeAccessDenied()
    {
        // The cashier is signed in before the window opens, so the gate must hold from the first
        // display on.
        Fixture f(QStringLiteral("cashier"));
        QVERIFY(f.screen()->isAccessDenied());
        auto* page = f.screen()->findChild<AccessDeniedPage*>();
        QVERIFY(page && page->isVisible());
        QCOMPARE(page->heading(), QStringLiteral("Access Denied"));
        // The normal content is not built at all, rather than hidden behind the notice. The search
        // field and the tabs do not exist for this user.
        QVERIFY(!f.screen()->findChild<ScreenScaffold*>());

        // Another user signing in rebuilds the screen.
        f.env.signInAs(QStringLiteral("stockmanager"));
        QVERIFY(!f.screen()->isAccessDenied());
        QTRY_VERIFY(f.delivered());
        // The notice must be gone from the screen, not merely covered by the lists.
        QVERIFY(!f.screen()->findChild<AccessDeniedPage*>());
    }
};

// Provides main() with the application object that widgets need, and runs the test slots in it.
QTEST_MAIN(InventoryScreenTest)
#include "inventory_screen_test.moc"
