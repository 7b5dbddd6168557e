// Shelf labels from the inventory screen: rows chosen together, codes given to the drugs without
// a barcode, and the labels reaching the print service, all from the keyboard once the dialog is
// open.
#include "config/app_theme.h"
#include "database/shelf_codes.h"
#include "support/document_readers.h"
#include "support/drug_fixtures.h"
#include "support/test_environment.h"
#include "views/inventory/drug_list_tab.h"
#include "views/inventory/drug_table_model.h"
#include "views/inventory/inventory_page.h"
#include "views/inventory/inventory_screen.h"
#include "views/inventory/shelf_labels_dialog.h"
#include "views/my_app.h"
#include "views/navigator.h"
#include "views/routes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

using DrugFixtures::addDrug;

class ShelfLabelsDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppTheme::lightTheme(); }

    void chosenDrugsArePrintedWithTheirCodes_data()
    {
        QTest::addColumn<bool>("assign");
        QTest::newRow("codes assigned") << true;
        QTest::newRow("codes not assigned") << false;
    }
    void chosenDrugsArePrintedWithTheirCodes()
    {
        QFETCH(bool, assign);
        TestEnvironment env;
        env.seed();
        env.signInAs(QStringLiteral("stockmanager"));
        const Drug blank = addDrug(env, {.name = "Panadol"});
        addDrug(env, {.name = "Amoxil", .barcode = QStringLiteral("5012345678900")});
        addDrug(env, {.name = "Cipro"});

        MyApp window(Routes::inventory);
        window.resize(1280, 800);
        window.show();
        auto page = [&] {
            return qobject_cast<InventoryScreen*>(window.navigator()->currentScreen())->page();
        };
        QTRY_VERIFY(page() && page()->drugsTab("all")->page() == DrugListTab::Page::Table);
        QPushButton* labels = page()->labelsButton();
        QCOMPARE(labels->accessibleName(), labels->text());
        QVERIFY(!labels->isEnabled());

        // Ctrl-click Panadol and Amoxil.
        DrugListTab* tab = page()->drugsTab("all");
        for (int row = 0; row < tab->model()->rowCount(); ++row) {
            if (tab->model()->drugAt(row).name == QLatin1String("Cipro"))
                continue;
            const QRect cell = tab->table()->visualRect(tab->table()->model()->index(row, 0));
            QTest::mouseClick(tab->table()->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
        }
        QCOMPARE(tab->selectedDrugs().size(), 2);
        QVERIFY(labels->isEnabled());
        QTest::mouseClick(labels, Qt::LeftButton);

        ShelfLabelsDialog* dialog = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            dialog = window.findChild<ShelfLabelsDialog*>();
            return dialog && dialog->isVisible();
        }));
        // Every control is named as it reads.
        QCOMPARE(dialog->assignBox()->accessibleName(), dialog->assignBox()->text());
        QCOMPARE(dialog->assignBox()->accessibleName(),
                 QStringLiteral("Assign codes to drugs without a barcode"));
        QVERIFY(dialog->assignBox()->isChecked());
        QCOMPARE(dialog->layoutBox()->accessibleName(), QStringLiteral("Layout"));
        QCOMPARE(dialog->copiesBox()->accessibleName(), QStringLiteral("Copies per drug"));
        QCOMPARE(dialog->printButton()->accessibleName(), dialog->printButton()->text());

        dialog->assignBox()->setChecked(assign);
        dialog->layoutBox()->setCurrentIndex(1);
        QCOMPARE(dialog->chosenLayout(), LabelLayout::LabelPrinter);
        dialog->copiesBox()->setFocus();
        dialog->copiesBox()->setValue(2);
        QTest::keyClick(dialog->copiesBox(), Qt::Key_Return);

        QTRY_VERIFY(!env.printer().jobs.isEmpty());
        QCOMPARE(env.printer().jobs.size(), 1);
        QCOMPARE(env.printer().jobs[0].name, QStringLiteral("Shelf_Labels"));
        const QByteArray pdf = env.printer().jobs[0].pdf;
        QCOMPARE(Readers::pdfPageCount(pdf), 4); // two drugs, two copies, one label a page
        const QString text = Readers::pdfText(pdf);
        QCOMPARE(text.count(QStringLiteral("5012345678900")), 2);
        const QString code = ShelfCodes::codeFor(blank.id);
        QCOMPARE(text.count(code), assign ? 2 : 0);
        QCOMPARE(env.scalar("SELECT COALESCE(barcode, '-') FROM drugs WHERE id = ?", {blank.id}).toString(),
                 assign ? code : QStringLiteral("-"));
        QVERIFY(env.scalar("SELECT barcode FROM drugs WHERE name = 'Cipro'").isNull());
        QTRY_VERIFY(!window.findChild<ShelfLabelsDialog*>());
    }

    // A drug sold in packs gets a label for each unit chosen, with the unit's price and barcode; a
    // drug without packs gets its one label whatever is chosen.
    void labelsPerUnit_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("labels"); // in print order
        const QString tablet = QStringLiteral("tablet UGX 500 6009876543226");
        const QString strip = QStringLiteral("strip of 10 tab UGX 4,500 6009876543202");
        const QString box = QStringLiteral("box of 100 tab UGX 40,000 6009876543219");
        const QString panadol = QStringLiteral("piece UGX 1,500 5012345678900");
        QTest::newRow("base unit") << 0 << QStringList{tablet, panadol};
        QTest::newRow("packs") << 1 << QStringList{strip, box, panadol};
        QTest::newRow("base unit and packs") << 2 << QStringList{tablet, strip, box, panadol};
    }
    void labelsPerUnit()
    {
        QFETCH(int, choice);
        QFETCH(QStringList, labels);
        TestEnvironment env;
        env.seed();
        env.signInAs(QStringLiteral("stockmanager"));
        Drug amoxil = addDrug(env, {.name = "Amoxil", .barcode = QStringLiteral("6009876543226")});
        amoxil.unit = QStringLiteral("tablet");
        amoxil.sellingPrice = 500;
        amoxil.pack1Name = QStringLiteral("strip");
        amoxil.pack1Size = 10;
        amoxil.pack1Price = 4500.0;
        amoxil.pack1Barcode = QStringLiteral("6009876543202");
        amoxil.pack2Name = QStringLiteral("box");
        amoxil.pack2Size = 100;
        amoxil.pack2Price = 40000.0;
        amoxil.pack2Barcode = QStringLiteral("6009876543219");
        Drug panadol = addDrug(env, {.name = "Panadol", .barcode = QStringLiteral("5012345678900")});
        panadol.sellingPrice = 1500;
        panadol.unit = QStringLiteral("piece");

        ShelfLabelsDialog dialog({amoxil, panadol});
        QVERIFY(dialog.unitsBox()->isEnabled());
        QCOMPARE(dialog.unitsBox()->accessibleName(), QStringLiteral("Units"));
        dialog.layoutBox()->setCurrentIndex(1); // one label a page
        dialog.unitsBox()->setCurrentIndex(choice);
        QTest::mouseClick(dialog.printButton(), Qt::LeftButton);
        QTRY_VERIFY(!env.printer().jobs.isEmpty());
        const QByteArray pdf = env.printer().jobs[0].pdf;
        QCOMPARE(Readers::pdfPageCount(pdf), labels.size());
        const QString text = Readers::pdfText(pdf).simplified();
        // Each label: its unit and price together, then its barcode under the bars.
        QStringList parts;
        for (const QString& label : labels)
            parts << label.section(QLatin1Char(' '), 0, -2) << label.section(QLatin1Char(' '), -1);
        QString missing;
        QVERIFY2(Readers::inOrder(text, parts, &missing), qPrintable(missing + "\n" + text));
    }
};

QTEST_MAIN(ShelfLabelsDialogTest)
#include "shelf_labels_dialog_test.moc"
