// The stock actions of the inventory screen: the write-off of expired batches chosen together on
// the "Expiring Soon" tab, a row's stock card with its agreement line and both exports read back,
// and an adjustment made from the card.
#include "config/app_theme.h"
#include "services/stock_entry.h"
#include "support/document_readers.h"
#include "support/drug_fixtures.h"
#include "support/test_environment.h"
#include "util/clock.h"
#include "views/inventory/drug_list_tab.h"
#include "views/inventory/drug_table_delegate.h"
#include "views/inventory/drug_table_model.h"
#include "views/inventory/inventory_page.h"
#include "views/inventory/inventory_screen.h"
#include "views/my_app.h"
#include "views/navigator.h"
#include "views/routes.h"
#include "views/stock/adjust_stock_dialog.h"
#include "views/stock/movement_table_model.h"
#include "views/stock/stock_card_dialog.h"
#include "views/stock/write_off_dialog.h"
#include "widgets/message_bar.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>

using DrugFixtures::addDrug;
using EntryField = StockEntry::FieldMessage::Field;

namespace {

template <class Dialog> Dialog* shownDialog(QWidget* root)
{
    Dialog* found = nullptr;
    static_cast<void>(QTest::qWaitFor([&] {
        for (Dialog* dialog : root->findChildren<Dialog*>()) {
            if (dialog->isVisible())
                found = dialog;
        }
        return found != nullptr;
    }));
    return found;
}

class Fixture {
public:
    Fixture()
    {
        env.seed();
        env.signInAs(QStringLiteral("stockmanager"));
    }

    void open()
    {
        window = std::make_unique<MyApp>(Routes::inventory);
        window->resize(1280, 800);
        window->show();
        QTRY_VERIFY(tab("expiring") && tab("expiring")->page() != DrugListTab::Page::Loading);
    }

    InventoryPage* page() const
    {
        return qobject_cast<InventoryScreen*>(window->navigator()->currentScreen())->page();
    }
    DrugListTab* tab(const char* key) const
    {
        return page() ? page()->drugsTab(QString::fromLatin1(key)) : nullptr;
    }

    int rowOf(DrugListTab* list, const QString& name) const
    {
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            if (list->model()->drugAt(row).name == name)
                return row;
        }
        return -1;
    }

    TestEnvironment env;
    std::unique_ptr<MyApp> window;
};

QStringList texts(const QList<Readers::XlsxCellValue>& row)
{
    QStringList out;
    for (const Readers::XlsxCellValue& cell : row)
        out << cell.value.toString();
    return out;
}

} // namespace

class InventoryStockActionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppTheme::lightTheme(); }
    void init() { MessageBar::clearLast(); }

    void twoExpiredBatchesAreWrittenOffTogether()
    {
        Fixture f;
        const QDateTime now = QDateTime::currentDateTime();
        const Drug a =
            addDrug(f.env, {.name = "Amoxil", .quantity = 12, .expiry = now.addDays(-3), .buyingPrice = 250});
        const Drug b =
            addDrug(f.env, {.name = "Cipro", .quantity = 5, .expiry = now.addDays(-40), .buyingPrice = 1000});
        const Drug soon = addDrug(f.env, {.name = "Flagyl", .quantity = 9, .expiry = now.addDays(5)});
        f.open();
        f.page()->findChild<QTabBar*>(QStringLiteral("inventoryTabs"))->setCurrentIndex(2);
        QPushButton* writeOff = f.page()->writeOffButton();
        QVERIFY(writeOff->isVisible());
        QVERIFY(!writeOff->isEnabled());

        // Ctrl-click two rows; a batch that has not expired yet is left out of the write-off.
        DrugTableView* table = f.tab("expiring")->table();
        for (const QString& name :
             {QStringLiteral("Amoxil"), QStringLiteral("Cipro"), QStringLiteral("Flagyl")}) {
            const QRect cell = table->visualRect(table->model()->index(f.rowOf(f.tab("expiring"), name), 0));
            QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
        }
        QCOMPARE(f.tab("expiring")->selectedDrugs().size(), 3);
        QVERIFY(writeOff->isEnabled());
        QTest::mouseClick(writeOff, Qt::LeftButton);
        auto* dialog = shownDialog<WriteOffDialog>(f.window.get());
        QVERIFY(dialog);
        QCOMPARE(dialog->summaryText(), QStringLiteral("2 batches, 17 units, buying value UGX 8,000"));
        QTest::mouseClick(dialog->writeOffButton(), Qt::LeftButton);
        QTRY_VERIFY(MessageBar::lastKind() == MessageBar::Kind::Success);
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Written off 2 batches: 17 units, UGX 8,000"));

        QCOMPARE(
            f.env.scalar("SELECT group_concat(quantity, ',') FROM (SELECT quantity FROM drugs ORDER BY id)")
                .toString(),
            QStringLiteral("0,0,9"));
        QCOMPARE(
            f.env
                .scalar(
                    "SELECT group_concat(drug_id || ':' || quantity || ':' || reason, ',') FROM (SELECT * "
                    "FROM stock_movements ORDER BY id)")
                .toString(),
            QStringLiteral("%1:-12:Expired,%2:-5:Expired").arg(a.id).arg(b.id));
        Q_UNUSED(soon);
    }

    void theStockCardOfARowAndItsExports()
    {
        Fixture f;
        const Drug drug = addDrug(f.env, {.name = "Amoxil", .quantity = 30});
        f.env.exec("INSERT INTO stock_movements (drug_id, movement_type, quantity, previous_stock, "
                   "new_stock, reason, "
                   "user_id, movement_date) VALUES (?, 'IN', 30, 0, 30, 'Opening stock', 1, ?)",
                   {drug.id, QDateTime(QDate(2025, 2, 1), QTime(9, 0)).toSecsSinceEpoch()});
        f.env.exec("INSERT INTO stock_movements (drug_id, movement_type, quantity, previous_stock, "
                   "new_stock, reason, "
                   "user_id, movement_date) VALUES (?, 'OUT', 4, 30, 26, 'Sale #1', 2, ?)",
                   {drug.id, QDateTime(QDate(2025, 2, 3), QTime(14, 30)).toSecsSinceEpoch()});
        f.open();
        DrugListTab* all = f.tab("all");
        const QRect cell = all->table()->visualRect(all->model()->index(0, DrugTableModel::Actions));
        QTest::mouseClick(all->table()->viewport(), Qt::LeftButton, {},
                          DrugTableDelegate::actionRect(cell, DrugTableDelegate::Action::StockCard).center());
        auto* card = shownDialog<StockCardDialog>(f.window.get());
        QVERIFY(card);
        QTRY_VERIFY(card->hasDelivery());
        QCOMPARE(card->model()->rowCount(), 2);
        QCOMPARE(card->model()->rowTexts(1),
                 (QStringList{"03/02/2025 14:30", "OUT", "-4", "30", "26", "Sale #1", "Kelmo Cashier"}));
        // The stock says 30 while the movements end at 26: shown, not hidden.
        QCOMPARE(card->agreementText(), QStringLiteral("Stock 30 differs by +4 since 03/02/2025 14:30"));

        const QString path = QDir(f.env.root()).filePath(QStringLiteral("card.xlsx"));
        f.env.dialogs().setNextFileName(path);
        QTest::mouseClick(card->excelButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(MessageBar::lastText() == QStringLiteral("Report saved to ") + path, 10000);
        QCOMPARE(f.env.dialogs().calls.last().proposedName,
                 QStringLiteral("StockCard_B-Amoxil_%1.xlsx")
                     .arg(Clock::today().toString(QStringLiteral("yyyyMMdd"))));
        const QList<Readers::XlsxSheet> sheets = Readers::readXlsx(path);
        QCOMPARE(sheets.size(), 2);
        QCOMPARE(sheets[1].name, QStringLiteral("Stock Card"));
        QCOMPARE(texts(sheets[1].rows[0]),
                 (QStringList{"Date", "Type", "Quantity", "Stock Before", "Stock After", "Reason", "User"}));
        QCOMPARE(texts(sheets[1].rows[2]),
                 (QStringList{"03/02/2025 14:30", "OUT", "-4", "30", "26", "Sale #1", "Kelmo Cashier"}));
        QCOMPARE(sheets[1].rows[2][2].type, QStringLiteral("int"));

        QTest::mouseClick(card->pdfButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!f.env.printer().jobs.isEmpty(), 10000);
        const QString text = Readers::pdfText(f.env.printer().jobs.first().pdf);
        QString missing;
        QVERIFY2(Readers::inOrder(text,
                                  {"Stock Card", "Amoxil", "Batch B-Amoxil", "Stock 30 differs by +4",
                                   "Opening stock", "Sale #1", "Kelmo Cashier"},
                                  &missing),
                 qPrintable(missing + "\n" + text));

        // An adjustment from the card shows on it at once.
        QTest::mouseClick(card->adjustButton(), Qt::LeftButton);
        auto* adjust = shownDialog<AdjustStockDialog>(card);
        QVERIFY(adjust);
        adjust->quantityField()->setText(QStringLiteral("31"));
        QTest::mouseClick(adjust->saveButton(), Qt::LeftButton);
        QCOMPARE(adjust->fieldMessage(EntryField::Quantity),
                 QStringLiteral("Only 30 in stock: this would leave negative stock"));
        adjust->setToChoice()->setChecked(true);
        adjust->quantityField()->setText(QStringLiteral("26"));
        adjust->reasonField()->setCurrentText(QStringLiteral("Other"));
        QTest::mouseClick(adjust->saveButton(), Qt::LeftButton);
        QCOMPARE(adjust->fieldMessage(EntryField::Reason), QStringLiteral("Say what happened"));
        adjust->otherField()->setText(QStringLiteral("Found four strips short on the shelf"));
        QCOMPARE(adjust->preview(), QStringLiteral("New stock: 26 (-4)"));
        QTest::mouseClick(adjust->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(card->model()->rowCount() == 3);
        QCOMPARE(card->model()->rowTexts(2).mid(1, 6),
                 (QStringList{"ADJUSTMENT", "-4", "30", "26", "Found four strips short on the shelf",
                              "Ravia Stock Manager"}));
        QCOMPARE(card->agreementText(), QStringLiteral("Stock 26 agrees with the last movement"));
        QVERIFY(card->model()->isGap(2)); // 30 before, while the line above ended at 26
    }
};

QTEST_MAIN(InventoryStockActionsTest)
#include "inventory_stock_actions_test.moc"
