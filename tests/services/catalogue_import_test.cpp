// The catalogue import and export without a window: columns guessed from headers, rows checked by
// the drug editor's rules, the whole file checked with its duplicates and new categories, the
// import transaction (all rows or none, with its stock movements), and the round trip of the demo
// catalogue through CSV and XLSX.
#include "database/operations_import.h"
#include "database/pack_levels.h"
#include "database/stock_rules.h"
#include "documents/csv_reader.h"
#include "services/auth_service.h"
#include "services/catalogue_export.h"
#include "services/catalogue_import.h"
#include "services/demo_data.h"
#include "support/test_environment.h"
#include "support/workbook_fixture.h"
#include "util/task_progress.h"

#include <QFile>
#include <QTest>

using DrugField = Drug::Column;
using CatalogueColumns::Mapping;
using Cells = QMap<DrugField, QString>;

namespace {

// A row in the export's column order, with the values of a valid batch unless overridden.
SheetRow validRow(const QMap<DrugField, QString>& overrides = {})
{
    // The values every test starts from. Fields absent here, such as unit, reorder level and the
    // packs, come out as empty cells, so the row also exercises the optional columns. Its category
    // is an existing one only where the test supplies "Analgesics".
    QMap<DrugField, QString> values{
        {DrugField::name, "Paracetamol 500mg"}, {DrugField::categoryId, "Analgesics"},
        {DrugField::batchNumber, "PC-001"},     {DrugField::quantity, "120"},
        {DrugField::buyingPrice, "150"},        {DrugField::sellingPrice, "250.5"},
        {DrugField::expiryDate, "31/12/2027"},  {DrugField::supplier, "Kampala Pharma"}};
    // An override replaces the default even when it is an empty string, which is how a test blanks
    // a required cell.
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        values[it.key()] = it.value();
    // Number 2 places the row directly under a header in row 1. Cells must follow the order of
    // CatalogueColumns::fields(), because exportMapping() finds each field by that position.
    SheetRow row;
    row.number = 2;
    for (int field : CatalogueColumns::fields())
        row.cells.append({values.value(DrugField(field))});
    return row;
}

// Where the export writes a field.
qsizetype filePosition(DrugField field)
{
    // The result indexes SheetRow::cells directly, so it holds only for rows laid out as
    // validRow() does. A field that is not in the export would give -1.
    return CatalogueColumns::fields().indexOf(int(field));
}

// Mapping for rows made by validRow(). It goes through the header guess instead of being built by
// hand, so it relies on what guessesColumnsFromHeaders() checks for the export's own headers.
Mapping exportMapping()
{
    return CatalogueColumns::guessMapping(CatalogueColumns::headers());
}

QString writeFile(const QString& path, const QByteArray& bytes)
{
    // The local QFile closes and flushes when the function returns, so the caller can open the
    // path for reading at once. A failed open is not reported here; it shows up when the test
    // reads the file.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// A drug as a catalogue file can carry it: everything but the id, the time stamps, and the
// category's id (its name instead).
struct CatalogueEntry {
    Drug drug;
    QString category;
    // Compares copies with the fields that differ between two databases set to equal values, then
    // uses Drug's own comparison. A field added to Drug is therefore compared by default, and has
    // to be blanked here if a file cannot carry it.
    bool operator==(const CatalogueEntry& other) const
    {
        Drug a = drug, b = other.drug;
        a.id = b.id = 0;
        a.categoryId = b.categoryId = 0;
        a.supplierId = b.supplierId = std::nullopt; // a record of each file's supplier texts
        a.createdAt = b.createdAt = QDateTime();
        a.updatedAt = b.updatedAt = QDateTime();
        return a == b && category == other.category;
    }
};

// Entries keep the order in which getAllDrugs() returns them. Tests that index the result, or
// compare two catalogues position by position, depend on that order.
QList<CatalogueEntry> catalogueOf(TestEnvironment& env)
{
    const auto [drugs, categories] = TestEnvironment::wait(
        env.db().run([](Connection& c) { return std::pair(Ops::getAllDrugs(c), Ops::getAllCategories(c)); }));
    // Category ids differ from one database to another, so each is resolved to its name here. An
    // id with no category gives an empty name, which then shows as a difference in the comparison.
    QHash<qint64, QString> names;
    for (const DrugCategory& category : categories)
        names.insert(category.id, category.name);
    QList<CatalogueEntry> out;
    for (const Drug& drug : drugs)
        out.append({drug, names.value(drug.categoryId)});
    return out;
}

char* describe(const CatalogueEntry& e)
{
    // QTest releases the text with delete[], hence qstrdup() and not a pointer into a temporary.
    // Prices are printed with 17 significant digits so that two doubles differing only in the last
    // bit do not look equal in a failure message.
    return qstrdup(qPrintable(QStringLiteral("%1 | %2 | %3 | qty %4 | %5 | %6 | %7")
                                  .arg(e.drug.name, e.drug.batchNumber, e.category)
                                  .arg(e.drug.quantity)
                                  .arg(e.drug.expiryDate.toString(Qt::ISODate))
                                  .arg(e.drug.buyingPrice, 0, 'g', 17)
                                  .arg(e.drug.sellingPrice, 0, 'g', 17)));
}

// "Amoxil 500mg", batch "AX-1", 50 units, in the seeded "Antibiotics".
qint64 addStoredBatch(TestEnvironment& env)
{
    // env.seed() must have run first, because the category id is looked up by name. Name and batch
    // number are what the import files repeat when they mean this batch.
    const DrugsCompanion drug{
        .name = QStringLiteral("Amoxil 500mg"),
        .categoryId = env.scalar("SELECT id FROM drug_categories WHERE name = 'Antibiotics'").toLongLong(),
        .batchNumber = QStringLiteral("AX-1"),
        .buyingPrice = 300,
        .sellingPrice = 500,
        .quantity = 50,
        .expiryDate = QDate(2027, 12, 31).startOfDay(),
        .supplier = QStringLiteral("MedSup")};
    return TestEnvironment::wait(env.db().createDrug(drug)).id;
}

// Both halves of one import: what the check found before anything was written, and what the
// transaction then reported as stored.
struct ImportRun {
    CatalogueImport::Review review;
    CatalogueImportSummary summary;
};

// Checks the file against the environment's catalogue and imports it as the stock manager.
ImportRun importFile(TestEnvironment& env, const QString& path, bool createCategories = true,
                     bool addToExisting = true)
{
    // The order matters: the check compares rows with the catalogue as loaded here, and the
    // mapping can only be guessed once the header row has been read. A batch stored after this
    // load would not be known to the check.
    const auto catalogue = TestEnvironment::wait(CatalogueImport::loadCatalogue(env.db()));
    const auto head = CatalogueImport::readHead(path);
    CatalogueRowOptions options;
    options.mapping = CatalogueColumns::guessMapping(head.header.texts());
    ImportRun run;
    run.review = CatalogueImport::checkFile(path, {}, options, catalogue);
    // With nobody signed in the import is booked to user 1, so tests that don't care about the
    // user can skip signInAs().
    const qint64 userId = env.auth().currentUser() ? env.auth().currentUser()->id : 1;
    // The two switches act on the plan, not on the check: the same review can be planned with or
    // without new categories and additions to existing batches.
    run.summary = TestEnvironment::wait(
        importCatalogue(env.db(), run.review.plan(createCategories, addToExisting), userId));
    return run;
}

} // namespace

namespace QTest {
// Lets a failing QCOMPARE print both entries instead of only saying that they differ. The
// specialisation has to stand before the first comparison of two CatalogueEntry values.
template <> char* toString(const CatalogueEntry& e)
{
    return describe(e);
}
} // namespace QTest

// Each slot ending in _data supplies the rows for the slot of the same name, which reads them with
// QFETCH. Tests that need a database create their own TestEnvironment, so no stored data passes
// from one test to another and they can run singly or in any order.
class CatalogueImportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void guessesColumnsFromHeaders_data()
    {
        // The headers stand in file order and the expected columns in export order, so each number
        // is an index into the headers. In the first row the eighth entry is 8, the index of
        // "Category", and the ninth is 1, the index of "Batch".
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QList<int>>("columns"); // per field in export order, -1 for none
        QTest::newRow("the issue's short names")
            << QStringList{"Name",    "Batch",    "Expiry",   "Qty",  "Cost",   "Price",
                           "Barcode", "Supplier", "Category", "Unit", "Reorder"}
            << QList<int>{0, -1, -1, -1, -1, -1, -1, 8, 1, 3, 9, 10, 4, 5, -1, 2, 7, -1, 6};
        // In an exported file the field at position i must be found in column i. This fails if
        // headers() and fields() ever get out of step.
        QList<int> inOrder;
        for (int i = 0; i < CatalogueColumns::headers().size(); ++i)
            inOrder << i;
        // This case keeps an exported file importable without the user assigning columns by hand.
        QTest::newRow("the export's own headers") << CatalogueColumns::headers() << inOrder;
        // "DRUG NAME" at index 0 and "Drug" at index 4 both mean the name, and the first one is
        // taken. Neither 3 ("Notes") nor 4 appears among the expected columns. Units in round or
        // square brackets, underscores and hyphens don't hinder the match.
        QTest::newRow("case, punctuation, notes, first column wins, unknown ignored")
            << QStringList{"DRUG NAME", "buying_price (UGX)", "Selling Price [UGX]", "Notes",
                           "Drug",      "expiry-date",        "Batch No.",           "Qty on hand"}
            << QList<int>{0, -1, -1, -1, -1, -1, -1, -1, 6, 7, -1, -1, 1, 2, -1, 5, -1, -1, -1, -1, -1, -1};
    }
    void guessesColumnsFromHeaders()
    {
        QFETCH(QStringList, headers);
        QFETCH(QList<int>, columns);
        const Mapping mapping = CatalogueColumns::guessMapping(headers);
        const QList<int> fields = CatalogueColumns::fields();
        // An expected list may be shorter than the field list: value(i, -1) then demands that the
        // remaining fields have no column.
        for (int i = 0; i < fields.size(); ++i)
            QCOMPARE(mapping.column(fields[i]), columns.value(i, -1));
    }

    // Every row is judged by the editor's rules and words; the import adds words only where the
    // editor has a field that cannot hold the value at all.
    void checksRowsByTheEditorsRules_data()
    {
        // The cells are overrides for validRow(), so each case names only what is wrong with its
        // row. The reasons are compared as a list, which fixes their order as well as their
        // wording.
        QTest::addColumn<Cells>("cells");
        QTest::addColumn<QStringList>("reasons");
        using M = Cells;
        QTest::newRow("valid") << M{} << QStringList{};
        // Every missing value is reported at once, so a user can correct the row in one go. The
        // supplier's message comes before the expiry date's, although the expiry column stands
        // before the supplier's in the file.
        QTest::newRow("all required cells empty")
            << M{{DrugField::name, ""},       {DrugField::categoryId, ""},  {DrugField::batchNumber, ""},
                 {DrugField::quantity, ""},   {DrugField::buyingPrice, ""}, {DrugField::sellingPrice, ""},
                 {DrugField::expiryDate, ""}, {DrugField::supplier, ""}}
            << QStringList{"Please enter drug name",     "Please select a category",
                           "Please enter batch number",  "Please enter quantity",
                           "Please enter buying price",  "Please enter selling price",
                           "Please enter supplier name", "Please select expiry date"};
        // An unreadable value yields one reason only, without a second "Please enter" message for
        // the same field. "12,50" is refused instead of guessed at: two digits after the comma do
        // not make a group of thousands. 31 February is refused and not rolled over into March.
        QTest::newRow("negative and fractional stock, misplaced comma, negative price, impossible date")
            << M{{DrugField::quantity, "-3"},
                 {DrugField::reorderLevel, "2.5"},
                 {DrugField::buyingPrice, "12,50"},
                 {DrugField::sellingPrice, "-500"},
                 {DrugField::expiryDate, "31/02/2027"}}
            << QStringList{"Cannot read quantity \"-3\" (a whole number of 0 or more)",
                           "Cannot read reorder level \"2.5\" (a whole number of 0 or more)",
                           "Cannot read buying price \"12,50\" (a plain number such as 1500 or 12.5)",
                           "Cannot read selling price \"-500\" (a price of 0 or more)",
                           "Cannot read expiry date \"31/02/2027\" (a date such as 31/12/2026)"};
        // Values just past the limits: one character where two are needed, 51 where 50 are
        // allowed. The single blank in the supplier counts as entered text of length 1, so it
        // fails on length and not as missing.
        QTest::newRow("lengths of the validation layer")
            << M{{DrugField::name, "P"},
                 {DrugField::supplier, " "},
                 {DrugField::batchNumber, QString(51, 'B')}}
            << QStringList{"name: Must at least be 2 characters long.",
                           "batchNumber: Must at most be 50 characters long.",
                           "supplier: Must at least be 2 characters long."};
        // A huge cell must end in one short reason that does not repeat the value.
        QTest::newRow("a 100,000-character name")
            << M{{DrugField::name, QString(100000, 'x')}}
            << QStringList{"name: Must at most be 200 characters long."};
        // "X" is not among the known categories, so it counts as a new one. Its name is validated
        // with the row, before an import would try to create the category.
        QTest::newRow("a new category too short to create")
            << M{{DrugField::categoryId, "X"}}
            << QStringList{"New category \"X\": name: Must at least be 2 characters long."};
        // The text is accepted unchanged, so no reason is expected. A name that begins with an
        // equals sign is neither evaluated nor refused.
        QTest::newRow("a formula is only text")
            << M{{DrugField::name, "=cmd|' /C calc'!A0"}} << QStringList{};
        // U+FFFD is what a UTF-8 decoder puts in place of bytes it cannot read. The original
        // letter is lost by then, so the row is refused instead of storing a damaged name.
        QTest::newRow("a byte of a UTF-8 file that is no text")
            << M{{DrugField::name, QStringLiteral("Ibuprof") + QChar(QChar::ReplacementCharacter) + "ne"}}
            << QStringList{"The row holds bytes that are no text (the file is not valid UTF-8 here)"};
        // U+202E makes the letters after it display in reverse, so the stored "lixo" would be
        // shown as "oxil". A name could then look like another while not matching it in a search.
        QTest::newRow("a right-to-left override in a name")
            << M{{DrugField::name, QStringLiteral("Amo") + QChar(0x202E) + "lixo"}}
            << QStringList{"name: Must not contain control characters or marks that turn the text around."};
    }
    void checksRowsByTheEditorsRules()
    {
        QFETCH(Cells, cells);
        QFETCH(QStringList, reasons);
        // The only known category is the one validRow() uses, so a case gets a category reason
        // only when it overrides that cell. No database is needed for this.
        CatalogueRowCheck check({DrugCategory{.id = 2, .name = "Analgesics"}}, {.mapping = exportMapping()});
        QCOMPARE(check.check(validRow(cells)).reasons, reasons);
    }

    // What an accepted row stores: texts as typed, the editor's defaults for empty optional cells,
    // categories by name whatever their case, numbers and dates from their cells.
    void acceptedRowsAsStored()
    {
        CatalogueRowCheck check({DrugCategory{.id = 2, .name = "Analgesics"}}, {.mapping = exportMapping()});
        // Blanks are treated differently by field: they are ignored when matching the category and
        // reading the quantity, but kept in the name. The quantity 0 is a valid stock and must not
        // be taken for an empty cell.
        CheckedRow row = check.check(validRow({{DrugField::categoryId, "  analgesics "},
                                               {DrugField::name, " Panadol "},
                                               {DrugField::quantity, " 0 "},
                                               {DrugField::expiryDate, "2027-03-01 10:30"}}));
        QVERIFY2(row.isAccepted(), qPrintable(row.reasonText()));
        const DrugsCompanion d = row.drug();
        QCOMPARE(d.name, std::optional<QString>(" Panadol "));
        QCOMPARE(d.categoryId, std::optional<qint64>(2));
        QCOMPARE(d.quantity, std::optional<qint64>(0));
        QCOMPARE(d.reorderLevel, std::optional<qint64>(10));
        QCOMPARE(d.unit, std::optional<QString>("piece"));
        // The outer optional says whether the column is written, the inner one whether its value
        // is null. std::in_place is needed here, since passing std::nullopt alone would make the
        // outer one empty and mean "not set".
        QCOMPARE(d.genericName,
                 std::optional<std::optional<QString>>(std::in_place, std::nullopt)); // present, null
        QCOMPARE(d.sellingPrice, std::optional<double>(250.5));
        // A time of day in the cell is kept. Dates without one become the start of the day, as the
        // serial date below does.
        QCOMPARE(d.expiryDate, std::optional(QDateTime(QDate(2027, 3, 1), QTime(10, 30))));

        // Workbook cells: a serial date without a date style, numbers stored as text.
        SheetRow cells = validRow({{DrugField::quantity, "40"}, {DrugField::buyingPrice, "1500"}});
        // The second member is the cell's numeric value, as a workbook reader supplies it. Serial
        // 46022 counts days in the spreadsheet date system and is 31 December 2025. With no date
        // style on the cell, it is read as a date because of the column it stands in.
        cells.cells[filePosition(DrugField::expiryDate)] = {QStringLiteral("46022"), 46022.0};
        cells.cells[filePosition(DrugField::categoryId)] = {QStringLiteral("Vitamins & Supplements")};
        row = check.check(cells);
        QVERIFY2(row.isAccepted(), qPrintable(row.reasonText()));
        QCOMPARE(row.drug().expiryDate, std::optional(QDate(2025, 12, 31).startOfDay()));
        QCOMPARE(row.drug().buyingPrice, std::optional<double>(1500));
        // The category is not known to this check, so the row is accepted with a negative id that
        // cannot be mistaken for a stored one. The name travels with the row because the id alone
        // does not tell which category is meant.
        QVERIFY(row.newCategory);
        QVERIFY(*row.drug().categoryId < 0);
        QCOMPARE(row.categoryName, QStringLiteral("Vitamins & Supplements"));
    }

    // The tax category travels by name like the drug's category, but an import never makes one: a
    // name the pharmacy has not got is refused, an empty cell leaves the drug without one.
    void taxCategoryTravelsByName_data()
    {
        QTest::addColumn<QString>("cell");
        // An empty optional means the drug is stored without a tax category. In the "unknown" case
        // it is not looked at, because the test ends after comparing the reasons.
        QTest::addColumn<std::optional<qint64>>("stored");
        QTest::addColumn<QStringList>("reasons");
        QTest::newRow("exact") << "Exempt" << std::optional<qint64>(3) << QStringList{};
        QTest::newRow("case and blanks") << " zero-RATED " << std::optional<qint64>(2) << QStringList{};
        QTest::newRow("empty") << "" << std::optional<qint64>() << QStringList{};
        QTest::newRow("unknown") << "Luxury" << std::optional<qint64>()
                                 << QStringList{"Unknown tax category \"Luxury\""};
    }
    void taxCategoryTravelsByName()
    {
        QFETCH(QString, cell);
        QFETCH(std::optional<qint64>, stored);
        QFETCH(QStringList, reasons);
        // Names the check can pick from, keyed by the table they belong to, as id and name. The
        // same lists serve the export below, so both directions are tested against one set of
        // names.
        const PickLists picks{{QStringLiteral("tax_categories"),
                               {{1, QStringLiteral("Standard (18%)")},
                                {2, QStringLiteral("Zero-rated")},
                                {3, QStringLiteral("Exempt")}}}};
        CatalogueRowCheck check({DrugCategory{.id = 2, .name = "Analgesics"}}, {.mapping = exportMapping()},
                                Drug::table(), picks);
        const CheckedRow row = check.check(validRow({{DrugField::taxCategoryId, cell}}));
        QCOMPARE(row.reasons, reasons);
        if (!reasons.isEmpty())
            return;
        // The outer optional is present even for an empty cell: the column is then written as null
        // and not left out.
        QCOMPARE(row.drug().taxCategoryId, std::optional<std::optional<qint64>>(stored));
        // Written back by name under its own heading, as the import reads it.
        const CatalogueExport::CatalogueFile file(Drug::table(), {}, picks);
        QVERIFY(CatalogueColumns::headers().contains(QStringLiteral("Tax Category")));
        // A null in the database is passed on as an invalid QVariant and must come out as an empty
        // cell. A stored id is written with the list's own spelling, so " zero-RATED " goes back
        // out as "Zero-rated".
        const QVariant value = stored ? QVariant(*stored) : QVariant();
        QCOMPARE(file.csvText(int(DrugField::taxCategoryId), value),
                 stored ? pickedName(picks.value(QStringLiteral("tax_categories")), *stored) : QString());
    }

    // A whole CSV file: the header, empty lines, a duplicate of a stored batch and of an earlier
    // row, a category in two spellings, refused rows with their row numbers.
    void checksAWholeFile()
    {
        TestEnvironment env;
        env.seed();
        // Must be stored before the catalogue is loaded, or row 3 of the file would count as a new
        // batch.
        addStoredBatch(env);
        const QString path =
            writeFile(env.root() + "/stock.csv",
                      "Name;Batch;Category;Qty;Cost;Price;Expiry;Supplier\r\n"
                      "\r\n"
                      "Amoxil 500mg;AX-1;Antibiotics;10;300;500;31/12/2027;MedSup\r\n" // row 3: stored batch
                      "Zinc 20mg;Z-1;Minerals;5;50;80;01/01/2028;MedSup\r\n"           // row 4: new category
                      ";;;;;;;\r\n"                                                    // row 5: empty
                      "Zinc 20mg;Z-1;minerals ;7;50;80;01/01/2028;MedSup\r\n"          // row 6: repeats row 4
                      "Bad;B;Antibiotics;lots;1;2;31/12/2027;MedSup\r\n"               // row 7: refused
                      "\"=cmd|' /C calc'!A0\";H-1;Antibiotics;1;1;2;31/12/2027;MedSup\r\n"); // row 8
        const auto catalogue = TestEnvironment::wait(CatalogueImport::loadCatalogue(env.db()));
        const auto head = CatalogueImport::readHead(path);
        // The delimiter is found from the file itself; nothing in the test names it.
        QCOMPARE(head.info.delimiter, ';');
        QCOMPARE(head.header.number, 1);
        // Rows 3, 4, 6, 7 and 8. The empty ones are left out, yet the others keep their numbers in
        // the file, so a reported number can be looked up in a spreadsheet.
        QCOMPARE(head.rows.size(), 5);
        CatalogueRowOptions options{.mapping = CatalogueColumns::guessMapping(head.header.texts())};
        TaskProgress progress;
        const auto review = CatalogueImport::checkFile(path, {}, options, catalogue, &progress);
        QCOMPARE(progress.fraction(), 1.0);
        // Rows 2 and 5: a bare line break and a line of nothing but delimiters both count as
        // empty, and neither is reported as refused.
        QCOMPARE(review.emptyRows, 2);
        // Rows 3, 4, 6 and 8. Row 3 matches the stored batch and row 6 repeats row 4, which makes
        // the two matching rows. A repeat is accepted because the plan decides later whether to
        // add its quantity or skip it.
        QCOMPARE(review.accepted.size(), 4);
        QCOMPARE(review.matchingRows(), 2);
        // "Minerals" and "minerals " are one category, created once under the spelling that comes
        // first. Both rows still count as rows that need it.
        QCOMPARE(review.newCategories, QStringList{"Minerals"});
        QCOMPARE(review.newCategoryRows(), 2);
        QCOMPARE(review.rejected.size(), 1);
        QCOMPARE(review.rejected[0].rowNumber, 7);
        QCOMPARE(review.rejected[0].reason,
                 QStringLiteral("Cannot read quantity \"lots\" (a whole number of 0 or more)"));

        // With false, meaning no categories are to be created, rows 4 and 6 join the rejected row
        // 7. The list is in row order, so the reasons can be read alongside the file.
        const auto refused = review.rejectedRows(false);
        QCOMPARE(refused.size(), 3);
        QCOMPARE(refused[0].rowNumber, 4);
        QCOMPARE(refused[0].reason, QStringLiteral("Unknown category \"Minerals\""));
        QCOMPARE(refused[2].rowNumber, 7);
        // Rows 3 and 8 remain, since both use the seeded "Antibiotics". Together with the three
        // refused rows they account for all five.
        QCOMPARE(review.plan(false, true).rows.size(), 2);
        QCOMPARE(review.plan(true, true).newCategories, QStringList{"Minerals"});

        // The refused rows as a file to fix: row number, the file's cells, the reason.
        const QString rejectedPath =
            writeFile(env.root() + "/rejected.csv", CatalogueImport::rejectedRowsCsv(review.header, refused));
        // Read back with the import's own reader, which shows that the file can be corrected and
        // loaded again.
        CsvReader reader(rejectedPath);
        SheetRow row;
        QVERIFY(reader.next(row));
        QCOMPARE(row.texts().first(), QStringLiteral("Row"));
        QCOMPARE(row.texts().last(), QStringLiteral("Reason"));
        QVERIFY(reader.next(row));
        // Cells are written as they stood in the file, not as parsed: the date keeps its day-first
        // form. The parentheses around the list keep its commas from splitting the macro's
        // arguments.
        QCOMPARE(row.texts(), (QStringList{"4", "Zinc 20mg", "Z-1", "Minerals", "5", "50", "80", "01/01/2028",
                                           "MedSup", "Unknown category \"Minerals\""}));
    }

    // A workbook as other programs write it: shared strings, a serial date in a date style and one
    // typed as text, numbers stored as text, a formula's cached result, an empty row between.
    void checksAWorkbook()
    {
        TestEnvironment env;
        env.seed();
        WorkbookFixture::Options o;
        // Cells of type "s" hold an index into this list, counted from 0: index 8 is "Amoxil
        // 500mg" and 12 is "1500". Inserting an entry in the middle would shift the references in
        // the sheet below.
        o.sharedStrings = {"Name",        "Batch",  "Category", "Qty",          "Cost",
                           "Price",       "Expiry", "Supplier", "Amoxil 500mg", "AX-9",
                           "Antibiotics", "MedSup", "1500",     "31/12/2027"};
        // Number format 14 is the built-in short date. Cell G2 refers to this style with s="1",
        // which marks its number as a date.
        o.cellFormats << "<xf numFmtId=\"14\"/>";
        // Row 3 is missing from the XML, as spreadsheet programs leave out empty rows. Shared
        // string 12 serves twice, as the cost in E2 and as the quantity in D4, so the same text
        // must be readable as a price and as a whole number.
        o.sheets = {
            {"Stock",
             R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c>
<c r="D1" t="s"><v>3</v></c><c r="E1" t="s"><v>4</v></c><c r="F1" t="s"><v>5</v></c><c r="G1" t="s"><v>6</v></c><c r="H1" t="s"><v>7</v></c></row>
<row r="2"><c r="A2" t="s"><v>8</v></c><c r="B2" t="s"><v>9</v></c><c r="C2" t="s"><v>10</v></c><c r="D2"><v>40</v></c>
<c r="E2" t="s"><v>12</v></c><c r="F2"><f>E2*1.5</f><v>2250</v></c><c r="G2" s="1"><v>46387</v></c><c r="H2" t="s"><v>11</v></c></row>
<row r="4"><c r="A4" t="inlineStr"><is><t>Zinc 20mg</t></is></c><c r="B4"><v>7</v></c><c r="C4" t="s"><v>10</v></c><c r="D4" t="s"><v>12</v></c>
<c r="E4"><v>50.5</v></c><c r="F4" t="str"><f>"80"</f><v>80</v></c><c r="G4" t="s"><v>13</v></c><c r="H4" t="s"><v>11</v></c></row>)"}};
        const QString path = WorkbookFixture::save(env.root(), "stock.xlsx", WorkbookFixture::build(o));
        const ImportRun run = importFile(env, path);
        QCOMPARE(run.review.rejected.size(), 0);
        QCOMPARE(run.summary.batchesCreated, 2);
        const auto stored = catalogueOf(env);
        // Seeding adds no drugs, so the two stored entries are the two rows of the sheet.
        QCOMPARE(stored.size(), 2);
        const Drug& amoxil = stored[0].drug;
        QCOMPARE(amoxil.buyingPrice, 1500.0);
        // Taken from the value saved beside the formula, 2250; the formula itself is not
        // calculated.
        QCOMPARE(amoxil.sellingPrice, 2250.0);
        QCOMPARE(amoxil.quantity, 40);
        // Serial 46387 is 31 December 2026.
        QCOMPARE(amoxil.expiryDate, QDate(2026, 12, 31).startOfDay());
        const Drug& zinc = stored[1].drug;
        // A batch number typed as a number must become plain "7", without a decimal part.
        QCOMPARE(zinc.batchNumber, QStringLiteral("7"));
        QCOMPARE(zinc.quantity, 1500);
        QCOMPARE(zinc.sellingPrice, 80.0);
        QCOMPARE(zinc.expiryDate, QDate(2027, 12, 31).startOfDay());
        QCOMPARE(stored[1].category, QStringLiteral("Antibiotics"));
    }

    void importsInOneTransaction_data()
    {
        // The same file is imported both ways, so the expected figures below differ only in what
        // happens to rows that match a batch.
        QTest::addColumn<bool>("addToExisting");
        QTest::newRow("add to existing batches") << true;
        QTest::newRow("skip existing batches") << false;
    }
    void importsInOneTransaction()
    {
        QFETCH(bool, addToExisting);
        TestEnvironment env;
        env.seed();
        // Needed before importFile(), which books the movements to the current user, and because
        // the user is dereferenced below.
        env.signInAs("stockmanager");
        const qint64 storedId = addStoredBatch(env);
        // Counted after the stored batch was added, so the difference later on is the work of the
        // import alone.
        const qint64 drugsBefore = env.count("drugs");
        const QString path = writeFile(env.root() + "/stock.csv",
                                       "Name,Batch,Category,Qty,Cost,Price,Expiry,Supplier\n"
                                       "Amoxil 500mg,AX-1,Antibiotics,10,300,500,31/12/2027,MedSup\n"
                                       "Zinc 20mg,Z-1,Minerals,5,50,80,01/01/2028,MedSup\n"
                                       "Zinc 20mg,Z-1,Minerals,7,50,80,01/01/2028,MedSup\n"
                                       "Cetirizine,C-9,respiratory,0,100,200,01/06/2028,MedSup\n");
        const ImportRun run = importFile(env, path, true, addToExisting);
        const qint64 userId = env.auth().currentUser()->id;

        // Only "Minerals" is new, though two rows name it. The lower-case "respiratory" is matched
        // to a seeded category.
        QCOMPARE(run.summary.categoriesCreated, 1);
        // The first Zinc row and Cetirizine; a quantity of 0 still makes a batch. The matching
        // rows are AX-1 and the second Zinc row, which are either added or skipped, never stored
        // as further batches.
        QCOMPARE(run.summary.batchesCreated, 2);
        QCOMPARE(run.summary.batchesTopped, addToExisting ? 2 : 0);
        QCOMPARE(run.summary.rowsSkipped, addToExisting ? 0 : 2);
        QCOMPARE(env.count("drugs"), drugsBefore + 2);
        QCOMPARE(env.scalar("SELECT quantity FROM drugs WHERE id = ?", {storedId}).toLongLong(),
                 addToExisting ? 50 + 10 : 50);
        // The second Zinc row adds to a batch created moments earlier in the same import: 5 + 7 =
        // 12. When matching rows are skipped, the first row's 5 stays.
        QCOMPARE(env.scalar("SELECT quantity FROM drugs WHERE name = 'Zinc 20mg'").toLongLong(),
                 addToExisting ? 12 : 5);
        QCOMPARE(env.scalar("SELECT c.name FROM drugs d JOIN drug_categories c ON c.id = d.category_id "
                            "WHERE d.name = 'Zinc 20mg'")
                     .toString(),
                 QStringLiteral("Minerals"));

        // One "IN" movement per new batch ("Opening stock", from nothing) and per addition.
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM stock_movements WHERE movement_type = 'IN' AND reason = ? "
                            "AND previous_stock = 0 AND new_stock = quantity AND user_id = ?",
                            {StockRules::Reason::openingStock, userId})
                     .toLongLong(),
                 2);
        // Both additions, 10 to AX-1 and 7 to Zinc, leave a movement. A skipped row must leave
        // none, since the stock did not change.
        QCOMPARE(env.scalar("SELECT COUNT(*) FROM stock_movements WHERE reason = ? AND user_id = ?",
                            {StockRules::Reason::addedByImport, userId})
                     .toLongLong(),
                 addToExisting ? 2 : 0);
        if (addToExisting)
            QCOMPARE(env.scalar("SELECT previous_stock || '>' || new_stock FROM stock_movements "
                                "WHERE reason = ? AND drug_id = ?",
                                {StockRules::Reason::addedByImport, storedId})
                         .toString(),
                     QStringLiteral("50>60"));
    }

    // A failure part-way (here a row the validation layer refuses) or a cancel leaves nothing.
    void storesNothingOnFailureOrCancel()
    {
        TestEnvironment env;
        env.seed();
        const qint64 drugs = env.count("drugs");
        const qint64 categories = env.count("drug_categories");

        CatalogueImportPlan plan;
        plan.newCategories = {"Minerals"};
        // With no known categories every row refers to the new "Minerals", so the plan has a
        // category to create as well as drugs. That is what shows whether a failure takes the
        // category back too.
        CatalogueRowCheck check({}, {.mapping = exportMapping()});
        for (int i = 0; i < 500; ++i) {
            // A different batch number in each row keeps them from being duplicates of one
            // another.
            CheckedRow row = check.check(validRow(
                {{DrugField::categoryId, "Minerals"}, {DrugField::batchNumber, QString::number(i)}}));
            QVERIFY(row.isAccepted());
            plan.rows.append({row.drug(), row.categoryName, row.newCategory});
        }
        // A copy, so the sound plan can be used for the cancelled and the successful run.
        CatalogueImportPlan broken = plan;
        // Spoiled after the row check, so only the validation during the import can catch it. The
        // one-letter supplier is in the 401st row, with 400 good ones before it.
        broken.rows[400].drug.supplier = QStringLiteral("S");
        QVERIFY_THROWS_EXCEPTION(ValidationError,
                                 TestEnvironment::wait(importCatalogue(env.db(), broken, 1)));

        auto progress = std::make_shared<TaskProgress>();
        // Requested before the import starts, so the outcome does not depend on timing.
        progress->requestCancel();
        QVERIFY_THROWS_EXCEPTION(TaskCancelled,
                                 TestEnvironment::wait(importCatalogue(env.db(), plan, 1, progress)));

        // Checked once after both runs: neither the failure nor the cancel may leave drugs, the
        // new category or stock movements behind.
        QCOMPARE(env.count("drugs"), drugs);
        QCOMPARE(env.count("drug_categories"), categories);
        QCOMPARE(env.count("stock_movements"), 0);

        // The same plan then goes through in full, so the earlier attempts left nothing that
        // stands in its way.
        const auto done = TestEnvironment::wait(importCatalogue(env.db(), plan, 1));
        QCOMPARE(done.batchesCreated, 500);
        QCOMPARE(env.count("drugs"), drugs + 500);
    }

    // The demo catalogue exported and imported into an empty pharmacy gives the same drugs, field
    // by field, through either format.
    void roundTripsTheDemoCatalogue_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("xlsx") << "xlsx";
        QTest::newRow("csv") << "csv";
    }
    void roundTripsTheDemoCatalogue()
    {
        QFETCH(QString, suffix);
        TestEnvironment source;
        // The demo data is filled in after seeding. The target below is only seeded, which gives
        // it the same categories but no drugs.
        source.seed();
        Demo::fill(source.db());
        // Texts that must survive as they are: a formula, a leading apostrophe, quotes, a line break.
        source.exec("UPDATE drugs SET name = '=cmd|'' /C calc''!A0' WHERE id = 1");
        // The leading zeros of the barcode would be lost if the cell were read as a number, and
        // the apostrophe at the start could be taken for a spreadsheet's text mark.
        source.exec(
            "UPDATE drugs SET generic_name = '''quoted'' \"twice\"', barcode = '0012345' WHERE id = 2");
        // The line break and the separators inside one value make the CSV depend on correct
        // quoting; without it the row would fall apart.
        source.exec(
            "UPDATE drugs SET supplier = 'Line one' || char(10) || 'line two; or, three' WHERE id = 3");
        // Packs: set by hand (a price in cents, a barcode with leading zeros), and one with a
        // markup whose price follows the selling price.
        source.exec(
            "UPDATE drugs SET unit = 'tablet', pack1_name = 'strip', pack1_size = 10, pack1_price = 4500.25, "
            "pack1_barcode = '0061234567890', pack2_name = 'box', pack2_size = 100, pack2_price = 40000, "
            "pack3_name = 'carton', pack3_size = 1000, pack3_markup = 1.234, pack3_price = ? WHERE id = 4",
            {PackPrices::derived(source.scalar("SELECT selling_price FROM drugs WHERE id = 4").toDouble(),
                                 1000, 1.234, 0)});
        // A drug with a single pack, so the columns of the unused levels must come back empty and
        // not as zeros or blank names.
        source.exec(
            "UPDATE drugs SET unit = 'ml', pack1_name = 'bottle', pack1_size = 30, pack1_price = 9000 "
            "WHERE id = 5");
        const QList<CatalogueEntry> before = catalogueOf(source);
        // Guards against a comparison of two nearly empty lists, which would pass without proving
        // anything. It also makes the index below valid.
        QVERIFY(before.size() > 100);
        // The base unit and its three packs: tablet, strip, box and carton. This confirms that the
        // update above reached the fourth entry before the export is tested with it.
        QCOMPARE(PackLevels::of(before[3].drug).levels().size(), 4);

        // Read again as raw records because the export takes the drugs with their category ids and
        // the categories separately, while catalogueOf() has already joined them.
        const auto [drugs, categories] = TestEnvironment::wait(source.db().run(
            [](Connection& c) { return std::pair(Ops::getAllDrugs(c), Ops::getAllCategories(c)); }));
        const QByteArray bytes = suffix == QLatin1String("csv")
                                     ? CatalogueExport::csv(drugs, categories)
                                     : CatalogueExport::workbook(drugs, categories).toBytes();
        const QString path = writeFile(source.root() + "/catalogue." + suffix, bytes);

        TestEnvironment target;
        target.seed();
        const ImportRun run = importFile(target, path);
        QCOMPARE(run.review.rejected.size(), 0);
        // Each exported drug must become a batch of its own. Two taken for duplicates would be
        // merged and make this number smaller.
        QCOMPARE(run.summary.batchesCreated, before.size());
        // All category names in the file must be matched to seeded ones; a changed spelling would
        // show up here as a new category.
        QCOMPARE(run.summary.categoriesCreated, 0);
        const QList<CatalogueEntry> after = catalogueOf(target);
        QCOMPARE(after.size(), before.size());
        // Compared by position, which also requires the import to store the rows in the order of
        // the file.
        for (int i = 0; i < before.size(); ++i)
            QCOMPARE(after[i], before[i]);
    }
};

// Runs the tests with a core application only, so no display is needed. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(CatalogueImportTest)
#include "catalogue_import_test.moc"
