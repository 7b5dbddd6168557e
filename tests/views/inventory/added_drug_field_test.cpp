// A field added to the drug the way a later version adds one: one entry at the end of the drug's
// field list, and one migration step that adds its column as described. Nothing else is edited:
// the file, the editor, the import and its preview, the export and the inventory table take the
// field from the description.
#include "database/migrations.h"
#include "database/operations.h"
#include "services/catalogue_export.h"
#include "services/catalogue_import.h"
#include "support/test_environment.h"
#include "views/inventory/drug_table_model.h"
#include "views/inventory/import_preview_model.h"
#include "views/inventory/record_form_widget.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>

// clang-format off
#define NDA_DRUG_FIELDS(F)                                                                                   \
    QUORVEL_DRUG_FIELDS(F)                                                                                   \
    F(std::optional<QString>, ndaNumber, {}, .name = "nda_number", .maxLength = 40,                          \
      .since = Schema::version + 1, .label = "NDA Registration Number", .heading = "NDA Reg. No.",           \
      .aliases = {"nda", "ndanumber", "ndaregistrationnumber"}, .editor = EditorRule::Line, .formRow = 15,   \
      .place = 25, .inTable = true)
// clang-format on

struct NdaDrugsCompanion;
struct NdaDrug {
    QUORVEL_RECORD(NdaDrug, NdaDrugsCompanion, NDA_DRUG_FIELDS)
};
struct NdaDrugsCompanion {
    QUORVEL_COMPANION(NdaDrug, NdaDrugsCompanion, NDA_DRUG_FIELDS)
};
size_t qHash(const NdaDrug& r, size_t seed = 0);
QUORVEL_RECORD_FUNCTIONS(NdaDrug, NdaDrugsCompanion, "drugs", NDA_DRUG_FIELDS)

namespace {

using C = NdaDrug::Column;
const TableInfo& table = NdaDrug::table();

NdaDrug amoxicillin()
{
    NdaDrug drug;
    drug.name = QStringLiteral("Amoxicillin 500mg");
    drug.ndaNumber = QStringLiteral("NDA/HUM/2291");
    drug.categoryId = 1;
    drug.batchNumber = QStringLiteral("AMX-1");
    drug.buyingPrice = 350;
    drug.sellingPrice = 500;
    drug.quantity = 40;
    drug.expiryDate = QDateTime(QDate(2027, 5, 1), QTime(0, 0));
    drug.supplier = QStringLiteral("Kampala Medical Stores");
    return drug;
}

const QList<DrugCategory> categories{DrugCategory{.id = 1, .name = QStringLiteral("Antibiotics")}};

} // namespace

class AddedDrugFieldTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The drugs table is made as before; the field's step adds the column as described, and the
    // field is written and read back like any other, on either engine.
    void fileTakesTheFieldThroughItsMigrationStep()
    {
        QCOMPARE(table.createStatement(), Drug::table().createStatement());
        QCOMPARE(table.serverCreateStatement(), Drug::table().serverCreateStatement());
        QVERIFY(table.createStatement(Schema::version + 1).endsWith(R"(, "nda_number" TEXT NULL);)"));

        TestEnvironment env;
        using Migrations::Change;
        const Migrations::Step step{
            Schema::version + 1,
            QStringLiteral("the drug's NDA registration number"),
            {Change::column(table.name, *table.column(QStringLiteral("nda_number")))}};
        Migrations::Upgrade upgrade{Migrations::steps() + Migrations::Steps{step}};
        AppDatabase database(env.onServer()
                                 ? AppDatabase::openServer(env.serverUrl(), std::move(upgrade))
                                 : AppDatabase::openConnection([dir = env.documentsDir()] { return dir; },
                                                               std::move(upgrade)));
        const NdaDrug stored = TestEnvironment::wait(database.run([](Connection& c) {
            NdaDrugsCompanion drug = NdaDrugsCompanion::of(amoxicillin());
            drug.id.reset();
            drug.createdAt.reset();
            drug.updatedAt.reset();
            Ops::insert(c, drug);
            return *c.selectOne<NdaDrug>(QStringLiteral("SELECT * FROM drugs"));
        }));
        QCOMPARE(stored.ndaNumber, amoxicillin().ndaNumber);
        QCOMPARE(stored.name, amoxicillin().name);
    }

    // The editor shows the field in its place with its label, and a save carries what was typed.
    void editorOffersTheField()
    {
        const auto start = RecordForm<NdaDrug>::forAdd();
        QCOMPARE(start.fields().mid(0, 3),
                 (QList<int>{int(C::name), int(C::genericName), int(C::ndaNumber)}));
        RecordFormWidget editor(start);
        auto* field = qobject_cast<QLineEdit*>(editor.editor(int(C::ndaNumber)));
        QVERIFY(field);
        QCOMPARE(field->accessibleName(), QStringLiteral("NDA Registration Number"));
        QTest::keyClicks(field, QStringLiteral("NDA/HUM/2291"));

        RecordForm<NdaDrug> form(editor.entries());
        const RecordForm<NdaDrug> complete = RecordForm<NdaDrug>::of(amoxicillin());
        for (int column : form.fields())
            if (column != int(C::ndaNumber))
                form.setEntry(column, complete.entry(column));
        const auto saved = std::get<NdaDrugsCompanion>(form.check());
        QCOMPARE(saved.ndaNumber, std::optional(amoxicillin().ndaNumber));
        QCOMPARE(complete.text(C::ndaNumber), QStringLiteral("NDA/HUM/2291"));
    }

    // The export writes the field under its heading beside Generic Name; an import recognises the
    // heading, checks the cell by the description's length, and previews it.
    void exportAndImportCarryTheField()
    {
        TestEnvironment env;
        const QStringList headers = CatalogueColumns::headers(table);
        QCOMPARE(headers.mid(0, 3), (QStringList{"Name", "Generic Name", "NDA Reg. No."}));
        QCOMPARE(CatalogueColumns::guessField(QStringLiteral("NDA number"), table), int(C::ndaNumber));
        NdaDrug tooLong = amoxicillin();
        tooLong.batchNumber = QStringLiteral("AMX-2");
        tooLong.ndaNumber = QString(41, QLatin1Char('N'));
        const QList<NdaDrug> drugs{amoxicillin(), tooLong};
        for (const char* suffix : {"csv", "xlsx"}) {
            const QString path = env.root() + QStringLiteral("/catalogue.") + QLatin1String(suffix);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(qstrcmp(suffix, "csv") == 0 ? CatalogueExport::csv(drugs, categories)
                                                   : CatalogueExport::workbook(drugs, categories).toBytes());
            file.close();

            const CatalogueImport::FileHead head = CatalogueImport::readHead(path);
            QCOMPARE(head.header.texts(), headers);
            CatalogueRowCheck check(categories, {.mapping = CatalogueColumns::guessMapping(headers, table)},
                                    table);
            const CheckedRow read = check.check(head.rows[0]);
            QVERIFY2(read.isAccepted(), qPrintable(read.reasonText()));
            QCOMPARE(NdaDrugsCompanion::fromValues(read.values).ndaNumber,
                     std::optional(amoxicillin().ndaNumber));
            QCOMPARE(check.check(head.rows[1]).reasons,
                     QStringList{QStringLiteral("ndaNumber: Must at most be 40 characters long.")});

            ImportPreviewModel preview(nullptr, table);
            preview.setRows({read}, {});
            const int column = ImportPreviewModel::FirstFieldColumn + 2;
            QCOMPARE(preview.headerData(column, Qt::Horizontal).toString(), QStringLiteral("NDA Reg. No."));
            QCOMPARE(preview.index(0, column).data().toString(), QStringLiteral("NDA/HUM/2291"));
        }
    }

    // The inventory table gives the field a column in its place, shown as its kind is shown.
    void tableShowsTheField()
    {
        const QList<int> columns = DrugTableModel::fields(table);
        QCOMPARE(columns.mid(0, 3), (QList<int>{int(C::name), int(C::ndaNumber), int(C::batchNumber)}));
        QCOMPARE(DrugTableModel::cellText(table.columns[int(C::ndaNumber)],
                                          amoxicillin().fieldValue(C::ndaNumber)),
                 QStringLiteral("NDA/HUM/2291"));
    }
};

QTEST_MAIN(AddedDrugFieldTest)
#include "added_drug_field_test.moc"
