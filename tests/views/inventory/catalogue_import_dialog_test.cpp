// Importing and exporting the catalogue from the inventory screen of the real window: the file
// chosen, the guessed columns and the preview, the check of every row, the review's choices, the
// import and its cancel, the rejected rows as CSV, and the exports of all or the filtered drugs.
#include "views/inventory/inventory_test_helpers.h"

#include "documents/csv_reader.h"
#include "services/catalogue_columns.h"
#include "services/catalogue_import.h"
#include "support/worker_gate.h"
#include "views/inventory/catalogue_import_dialog.h"
#include "views/inventory/import_columns_page.h"
#include "views/inventory/import_preview_model.h"
#include "views/inventory/import_review_page.h"
#include "views/inventory/inventory_screen.h"
#include "views/inventory/rejected_rows_model.h"
#include "views/my_app.h"
#include "views/navigator.h"
#include "views/routes.h"
#include "widgets/message_bar.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace InventoryTest;
using DrugField = Drug::Column;

namespace {

const QByteArray stockFile = "Drug Name;Batch;Category;Qty;Cost;Price;Expiry;Supplier\r\n"
                             "Amoxil 500mg;AX-1;Antibiotics;10;300;500;31/12/2027;MedSup\r\n"
                             "Zinc 20mg;Z-1;Minerals;5;50;80;01/01/2028;MedSup\r\n"
                             "Broken;B;Antibiotics;lots;1;2;31/12/2027;MedSup\r\n"
                             "Zinc 20mg;Z-1;Minerals;7;50;80;01/01/2028;MedSup\r\n";

class Fixture {
public:
    Fixture()
    {
        env.seed();
        env.signInAs(QStringLiteral("stockmanager"));
        window = std::make_unique<MyApp>(Routes::inventory);
        window->resize(1280, 800);
        window->show();
        MessageBar::clearLast();
    }

    InventoryScreen* screen() const
    {
        return qobject_cast<InventoryScreen*>(window->navigator()->currentScreen());
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = env.root() + QLatin1Char('/') + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    // Clicks "Import" with the file chosen in the open dialog; gives the wizard on its columns step.
    CatalogueImportDialog* openImport(const QString& path)
    {
        env.dialogs().setNextFileName(path);
        auto* button = screen()->findChild<QPushButton*>(QStringLiteral("importDrugsButton"));
        if (!button)
            return nullptr;
        button->click();
        auto* dialog = waitForDialog<CatalogueImportDialog>(window.get());
        if (dialog)
            static_cast<void>(
                QTest::qWaitFor([&] { return dialog->step() == CatalogueImportDialog::Step::Columns; }));
        return dialog;
    }

    TestEnvironment env;
    std::unique_ptr<MyApp> window;
};

bool onReview(CatalogueImportDialog* dialog)
{
    return QTest::qWaitFor(
        [&] { return dialog->step() == CatalogueImportDialog::Step::Review && !dialog->isBusy(); });
}

} // namespace

class CatalogueImportDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void importsAFileStepByStep()
    {
        Fixture f;
        CatalogueImportDialog* dialog = f.openImport(f.write("stock.csv", stockFile));
        QVERIFY(dialog);
        QCOMPARE(f.env.dialogs().calls.last().kind, QStringLiteral("open"));

        // The columns guessed from the header, and the preview as stored.
        ImportColumnsPage* columns = dialog->columnsPage();
        QCOMPARE(columns->fieldBox(DrugField::name)->currentText(), QStringLiteral("Drug Name"));
        QCOMPARE(columns->fieldBox(DrugField::buyingPrice)->currentText(), QStringLiteral("Cost"));
        QCOMPARE(columns->fieldBox(DrugField::barcode)->currentText(), QStringLiteral("(not in the file)"));
        QCOMPARE(columns->fieldBox(DrugField::name)->accessibleName(), QStringLiteral("Name *"));
        QVERIFY(columns->delimiterBox()->isVisible());
        QCOMPARE(columns->delimiterBox()->currentText(), QStringLiteral("Semicolon"));
        const ImportPreviewModel* preview = columns->preview();
        QCOMPARE(preview->rowCount(), 4);
        QCOMPARE(preview->statusText(0), QStringLiteral("Ready"));
        QCOMPARE(preview->statusText(1), QStringLiteral("Ready: New category \"Minerals\""));
        QCOMPARE(preview->statusText(2),
                 QStringLiteral("Cannot read quantity \"lots\" (a whole number of 0 or more)"));
        QCOMPARE(preview->statusText(3),
                 QStringLiteral("Ready: New category \"Minerals\"; Matches a batch already listed"));
        QCOMPARE(dialog->primaryButton()->text(), QStringLiteral("Check All Rows"));

        dialog->primaryButton()->click();
        QVERIFY(onReview(dialog));
        ImportReviewPage* review = dialog->reviewPage();
        QCOMPARE(review->findChild<QLabel*>(QStringLiteral("importSummary"))->text(),
                 QStringLiteral("3 rows are ready to import, 1 row is rejected."));
        QVERIFY(review->createCategoriesBox()->isVisibleTo(review));
        QCOMPARE(review->createCategoriesBox()->text(), QStringLiteral("Create the new category: Minerals"));
        QCOMPARE(review->rejectedModel()->rowCount(), 1);
        QCOMPARE(dialog->primaryButton()->text(), QStringLiteral("Import 3 Rows"));

        // Not creating the category rejects its rows too; the rejected rows go to a CSV file.
        review->createCategoriesBox()->click();
        QCOMPARE(dialog->primaryButton()->text(), QStringLiteral("Import 1 Row"));
        QCOMPARE(review->rejectedModel()->rowCount(), 3);
        const QString rejectedPath = f.env.root() + "/rejected.csv";
        f.env.dialogs().setNextFileName(rejectedPath);
        review->exportRejectedButton()->click();
        QTRY_VERIFY(MessageBar::lastText() == QStringLiteral("Rejected rows saved to ") + rejectedPath);
        CsvReader rejected(rejectedPath);
        SheetRow row;
        int rows = 0;
        while (rejected.next(row))
            ++rows;
        QCOMPARE(rows, 4);
        review->createCategoriesBox()->click();

        // Rows of a batch already listed are skipped on request.
        QVERIFY(review->skipChoice()->isVisibleTo(review));
        review->skipChoice()->click();
        const qint64 drugs = f.env.count("drugs");
        const QPointer<CatalogueImportDialog> closing(dialog); // it deletes itself once closed
        dialog->primaryButton()->click();
        QTRY_VERIFY(!closing || !closing->isVisible());
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Imported 2 new batches, skipped 1"));
        QCOMPARE(f.env.count("drugs"), drugs + 2);
        QCOMPARE(f.env.scalar("SELECT quantity FROM drugs WHERE name = 'Zinc 20mg'").toLongLong(), 5);
        QCOMPARE(f.env.count("stock_movements"), 2);
    }

    // Stopping the import while it waits for the database stores nothing and keeps the review.
    void cancelledImportStoresNothing()
    {
        Fixture f;
        CatalogueImportDialog* dialog = f.openImport(f.write("stock.csv", stockFile));
        QVERIFY(dialog);
        dialog->primaryButton()->click();
        QVERIFY(onReview(dialog));
        const qint64 drugs = f.env.count("drugs");
        const qint64 categories = f.env.count("drug_categories");
        {
            WorkerGate gate(f.env.db());
            dialog->primaryButton()->click();
            QVERIFY(dialog->isBusy());
            QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Stop"));
            QVERIFY(!dialog->primaryButton()->isEnabled());
            dialog->cancelButton()->click();
            QVERIFY(dialog->isVisible()); // a running step is stopped, not walked away from
        }
        QTRY_VERIFY(!dialog->isBusy());
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->step(), CatalogueImportDialog::Step::Review);
        QCOMPARE(MessageBar::lastText(), QStringLiteral("Import cancelled: nothing was stored"));
        QCOMPARE(f.env.count("drugs"), drugs);
        QCOMPARE(f.env.count("drug_categories"), categories);
        QCOMPARE(f.env.count("stock_movements"), 0);

        const QPointer<CatalogueImportDialog> closing(dialog); // it deletes itself once closed
        dialog->cancelButton()->click();
        QTRY_VERIFY(!closing || !closing->isVisible());
    }

    void unreadableFileClosesWithAMessage()
    {
        Fixture f;
        f.env.dialogs().setNextFileName(
            f.write("old.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)));
        f.screen()->findChild<QPushButton*>(QStringLiteral("importDrugsButton"))->click();
        QTRY_VERIFY(MessageBar::lastText().startsWith(QStringLiteral("Error reading file: ")));
        QTRY_VERIFY(visibleDialog<CatalogueImportDialog>(f.window.get()) == nullptr);
        QCOMPARE(MessageBar::lastKind(), MessageBar::Kind::Error);
    }

    void exportsAllOrFilteredDrugs_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("rows");
        QTest::newRow("all as CSV") << "exportAllCsv" << 3;
        QTest::newRow("filtered as CSV") << "exportFilteredCsv" << 1;
        QTest::newRow("all as workbook") << "exportAllXlsx" << 3;
    }
    void exportsAllOrFilteredDrugs()
    {
        QFETCH(QString, action);
        QFETCH(int, rows);
        Fixture f;
        for (const char* name : {"Amoxicillin 250mg", "Paracetamol 500mg", "Ibuprofen 400mg"})
            addDrug(f.env, {.name = QString::fromLatin1(name)});
        f.screen()->findChild<QLineEdit*>(QStringLiteral("inventorySearch"))->setText(QStringLiteral("para"));

        auto* menu = f.screen()->findChild<QMenu*>(QStringLiteral("exportDrugsMenu"));
        QVERIFY(menu);
        Q_EMIT menu->aboutToShow();
        QAction* chosen = menu->findChild<QAction*>(action);
        QVERIFY(chosen && chosen->isEnabled());
        const QString path = f.env.root() + (action.endsWith("Csv") ? "/out.csv" : "/out.xlsx");
        f.env.dialogs().setNextFileName(path);
        chosen->trigger();
        QTRY_VERIFY(MessageBar::lastText() == QStringLiteral("Drugs exported to ") + path);
        QCOMPARE(f.env.dialogs().calls.last().kind, QStringLiteral("save"));
        QVERIFY(f.env.dialogs().calls.last().proposedName.startsWith(QStringLiteral("Catalogue_")));

        const auto head = CatalogueImport::readHead(path);
        QCOMPARE(head.header.texts(), CatalogueColumns::headers());
        QCOMPARE(head.rows.size(), rows);
    }

    void filteredExportNeedsAFilter()
    {
        Fixture f;
        auto* menu = f.screen()->findChild<QMenu*>(QStringLiteral("exportDrugsMenu"));
        Q_EMIT menu->aboutToShow();
        QVERIFY(!menu->findChild<QAction*>(QStringLiteral("exportFilteredCsv"))->isEnabled());
        QVERIFY(menu->findChild<QAction*>(QStringLiteral("exportAllCsv"))->isEnabled());
    }
};

QTEST_MAIN(CatalogueImportDialogTest)
#include "catalogue_import_dialog_test.moc"
