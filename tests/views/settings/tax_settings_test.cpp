// The "Tax" tab of the settings as an administrator uses it, against the stand-in of EFRIS: "Test
// Connection" with the tab's own values shows the clock difference or why it failed; the fiscal
// group is saved with the others and the till's key is shown by its fingerprint only; categories
// and rates are added from the tab. The VAT report and the fiscal queue open from it.
#include "database/operations_corrections.h"
#include "database/tax_schema.h"
#include "services/fiscal_service.h"
#include "services/settings_service.h"
#include "support/document_readers.h"
#include "support/drug_fixtures.h"
#include "support/fiscal_fixtures.h"
#include "util/formatting.h"
#include "views/navigator.h"
#include "views/routes.h"
#include "views/settings/fiscal_queue_dialog.h"
#include "views/settings/settings_page.h"
#include "views/settings/settings_screen.h"
#include "views/settings/tax_settings_tab.h"
#include "views/settings/vat_report_dialog.h"
#include "widgets/message_bar.h"
#include "widgets/toggle_switch.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

using namespace FiscalFixtures;

namespace {

// A failed open is recorded by QVERIFY, which leaves only this helper: the caller carries on, so a
// later check may fail as well. The file is closed when it goes out of scope, so the bytes are on
// disk once the call returns.
void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Gives one text per row, top to bottom. A cell without an item becomes an empty string rather
// than being skipped, so list positions stay equal to row numbers.
QStringList column(const QTableWidget* table, int c)
{
    QStringList out;
    for (int r = 0; r < table->rowCount(); ++r)
        out << (table->item(r, c) ? table->item(r, c)->text() : QString());
    return out;
}

} // namespace

// Every test gets its own environment, signed in as admin, and its own service; only the till's
// RSA key is shared. Tests of the tab set up the service and any key first, then call open(), then
// fill in the fields. The two dialog tests build their dialog directly and leave m_nav empty.
class TaxSettingsTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // init() hands this same key to each new service, so a test that imports m_till as the till's
    // key uses the pair the service was built with.
    void initTestCase() { m_till = EfrisCrypto::RsaKey::generate(); }
    void init();
    void cleanup();
    // Qt Test pairs this with the next slot by the "_data" suffix and runs that slot once per row.
    // Rename both together, or the test loses its rows.
    void testConnectionShowsTheClockDifference_data();
    void testConnectionShowsTheClockDifference();
    void fiscalSettingsAreSavedAndTheKeyIsNeverShown();
    void categoriesAndRatesAreKeptFromTheTab();
    void vatReportShowsAndExportsThePeriod();
    void aFailedDocumentIsSentAgainFromTheQueue();

private:
    TaxSettingsTab* open();
    // The tab pointed at the stand-in, as an installer fills it in (not saved).
    void pointAtService(TaxSettingsTab* tab);

    EfrisCrypto::RsaKey m_till;
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<EfrisStandIn> m_service;
    std::unique_ptr<Navigator> m_nav;
};

void TaxSettingsTest::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_env->seed();
    m_env->signInAs(QStringLiteral("admin"));
    // Built after the environment and before the authority's file is written, because that file
    // holds this instance's own PEM.
    m_service = std::make_unique<EfrisStandIn>(m_till);
    FiscalKeys& keys = m_env->context().fiscal().keys();
    // QFile does not create folders, so the one that holds the authority's file has to exist
    // before write() opens it.
    QDir().mkpath(QFileInfo(keys.authorityPath()).absolutePath());
    write(keys.authorityPath(), m_service->authorityPem());
}

// Runs after failed tests too. The window goes first, while the environment its screens work with
// still exists, and the service goes last. The message bar keeps its last text beyond a window's
// life, so it is emptied here; otherwise a wait in the next test could be met by an old message.
void TaxSettingsTest::cleanup()
{
    m_nav.reset();
    m_env.reset();
    m_service.reset();
    MessageBar::clearLast();
}

// Returns null when the current screen is not the settings screen or does not load in time, so
// callers check the result before using it. The tab lives inside m_nav and is gone after
// cleanup().
TaxSettingsTab* TaxSettingsTest::open()
{
    m_nav = std::make_unique<Navigator>(Routes::createScreen);
    m_nav->resize(1280, 800);
    m_nav->replace(Routes::settings);
    m_nav->show();
    auto* screen = qobject_cast<SettingsScreen*>(m_nav->currentScreen());
    if (!screen || !QTest::qWaitFor([screen] { return screen->isLoaded(); }))
        return nullptr;
    // Chosen by position: the Tax tab has to stay the last one. With another tab behind it, the
    // returned tab would sit on a page that is not showing.
    screen->tabs()->setCurrentIndex(screen->tabs()->count() - 1);
    return screen->page()->taxTab();
}

void TaxSettingsTest::pointAtService(TaxSettingsTab* tab)
{
    tab->setTin(EfrisStandIn::tin);
    tab->findChild<QLineEdit*>(QStringLiteral("deviceNumberField"))->setText(EfrisStandIn::deviceNo);
    auto* service = tab->findChild<QComboBox*>(QStringLiteral("fiscalServiceChoice"));
    // Looked up by the stored value "custom", not by the shown wording, so the label can change
    // without breaking this.
    service->setCurrentIndex(service->findData(QStringLiteral("custom")));
    tab->findChild<QLineEdit*>(QStringLiteral("serviceAddressField"))->setText(m_service->address());
}

void TaxSettingsTest::testConnectionShowsTheClockDifference_data()
{
    QTest::addColumn<qint64>("shift");
    QTest::addColumn<bool>("down");
    QTest::addColumn<QString>("shown"); // the result, as a pattern (the clocks may tick between)

    // A second may tick over between the two readings, in either direction, so -1, 0 and 1 all
    // pass.
    QTest::newRow("clocks agree")
        << qint64(0) << false
        << QStringLiteral("^Connected: the clocks differ by -?[01] s \\(the service allows 600 s\\)$");
    // An hour is 3600 s, far over the 600 s allowed; 3599 and 3601 are accepted for the same tick.
    // The connection itself works here, so the text still begins with "Connected".
    QTest::newRow("clock an hour off")
        << qint64(3600) << false
        << QStringLiteral(
               "^Connected, but the service will refuse documents: the clocks differ by 3(599|600|601) s "
               "\\(the service allows 600 s\\)\\. Correct this computer's clock\\.$");
    // Only the opening words and the presence of some reason are fixed, because the text of a
    // network error can differ between systems.
    QTest::newRow("service away") << qint64(0) << true << QStringLiteral("^Not connected: .+");
}

void TaxSettingsTest::testConnectionShowsTheClockDifference()
{
    QFETCH(qint64, shift);
    QFETCH(bool, down);
    QFETCH(QString, shown);
    // Clock and outage are set before the tab opens, so the whole test meets the service in one
    // state.
    m_service->shiftClock(shift);
    m_service->setDown(down);
    TaxSettingsTab* tab = open();
    QVERIFY(tab);
    pointAtService(tab);
    QTest::mouseClick(tab->testButton(), Qt::LeftButton);
    // The button being enabled again is taken as the sign that the answer is in; the result label
    // is read only after that.
    QTRY_VERIFY_WITH_TIMEOUT(tab->testButton()->isEnabled(), 30000);
    QVERIFY2(QRegularExpression(shown).match(tab->testResult()->text()).hasMatch(),
             qPrintable(tab->testResult()->text()));
    // One click makes exactly one T101 call, even when the clock is too far off. A service that is
    // down counts none.
    QCOMPARE(m_service->calls(QStringLiteral("T101")), down ? 0 : 1);
}

void TaxSettingsTest::fiscalSettingsAreSavedAndTheKeyIsNeverShown()
{
    QTemporaryDir dir;
    const QString keyFile = dir.filePath(QStringLiteral("till.pem"));
    const QByteArray pem = m_till.privatePem();
    write(keyFile, pem);
    // Imported before the tab is opened, so the key is already there when the tab first shows its
    // label.
    m_env->context().fiscal().keys().importClientKey(keyFile, {});

    TaxSettingsTab* tab = open();
    QVERIFY(tab);
    pointAtService(tab);
    tab->findChild<ToggleSwitch*>(QStringLiteral("vatRegisteredSwitch"))->setChecked(true);
    tab->findChild<QLineEdit*>(QStringLiteral("enablerAddressField"))
        ->setText(QStringLiteral("http://localhost:9880/x"));
    // Searched for from the window, since Save stores the settings of the whole screen and not
    // just this tab.
    QTest::mouseClick(m_nav->findChild<QPushButton*>(QStringLiteral("saveSettingsButton")), Qt::LeftButton);
    QTRY_COMPARE(MessageBar::lastText(), QStringLiteral("Settings saved successfully"));

    // The five fiscal fields are compared as one value, so a field lost on saving fails here. The
    // TIN is not among them and is not checked.
    const FiscalSettings saved = m_env->context().settings().fiscal();
    QCOMPARE(saved, (FiscalSettings{true, EfrisStandIn::deviceNo, QStringLiteral("custom"),
                                    m_service->address(), QStringLiteral("http://localhost:9880/x")}));
    // The fiscal service counts as active straight after saving, in the same session, now that it
    // has both a key and its settings.
    QVERIFY(m_env->context().fiscal().isActive());

    // The key by its size and fingerprint; no text on the screen holds any of the key file.
    QVERIFY2(tab->keyLabel()->text().startsWith(QLatin1String("Till key: RSA 2048, fingerprint ")),
             qPrintable(tab->keyLabel()->text()));
    // Element 0 is the PEM's BEGIN line, so mid(1, 3) takes three lines of the key's body. An
    // empty line must not get in: every text contains the empty string, and the check would fail
    // for each label.
    const QList<QByteArray> keyLines = pem.split('\n');
    for (const QLabel* label : m_nav->findChildren<QLabel*>())
        for (const QByteArray& line : keyLines.mid(1, 3))
            QVERIFY2(!label->text().contains(QString::fromLatin1(line)), qPrintable(label->objectName()));
    for (const QLineEdit* edit : m_nav->findChildren<QLineEdit*>())
        QVERIFY(!edit->text().contains(QLatin1String("PRIVATE KEY")));
}

void TaxSettingsTest::categoriesAndRatesAreKeptFromTheTab()
{
    TaxSettingsTab* tab = open();
    QVERIFY(tab);
    // Waits for the three built-in categories, because the row numbers used below count on them
    // being loaded.
    QTRY_COMPARE(column(tab->categories(), 0),
                 (QStringList{Tax::standardName, Tax::zeroRatedName, Tax::exemptName}));
    auto* name = tab->findChild<QLineEdit*>(QStringLiteral("categoryNameField"));
    auto* rate = tab->findChild<QDoubleSpinBox*>(QStringLiteral("rateField"));
    auto* from = tab->findChild<QDateEdit*>(QStringLiteral("rateFromField"));
    auto* add = tab->findChild<QPushButton*>(QStringLiteral("addCategoryButton"));

    // A blank name is refused and adds nothing.
    QTest::mouseClick(add, Qt::LeftButton);
    QTRY_VERIFY(!MessageBar::lastText().isEmpty());
    MessageBar::clearLast();
    name->setText(QStringLiteral("Cosmetics"));
    rate->setValue(16);
    from->setDate(QDate(2026, 1, 1));
    QTest::mouseClick(add, Qt::LeftButton);
    QTRY_COMPARE(tab->categories()->rowCount(), 4);
    // Rows count from 0, so the new category, added after the three built-in ones, is row 3. The
    // rate and rename buttons act on the selected row.
    tab->categories()->selectRow(3);
    rate->setValue(20);
    from->setDate(QDate(2026, 7, 1));
    QTest::mouseClick(tab->findChild<QPushButton*>(QStringLiteral("setRateButton")), Qt::LeftButton);
    // Setting a rate adds to the history instead of replacing it: 16% stays in force until 20%
    // starts on 1 July.
    QTRY_COMPARE(tab->categories()->item(3, 3)->text(),
                 QStringLiteral("16% from 01/01/2026, 20% from 01/07/2026"));
    QCOMPARE(tab->categories()->item(3, 1)->text(), QStringLiteral("Standard"));
    // Renamed once its rate changed: the receipts of sales made at 16% keep their rate.
    name->setText(QStringLiteral("Cosmetics (20%)"));
    // Nothing selects the row again after the rate change, so this also relies on row 3 having
    // stayed selected.
    QTest::mouseClick(tab->findChild<QPushButton*>(QStringLiteral("renameCategoryButton")), Qt::LeftButton);
    QTRY_COMPARE(tab->categories()->item(3, 0)->text(), QStringLiteral("Cosmetics (20%)"));
    // Both rates are still found through the category's id under its new name, so the rename
    // changed the category in place and did not make a second one.
    QCOMPARE(m_env
                 ->scalar("SELECT COUNT(*) FROM tax_rates r JOIN tax_categories c ON c.id = r.category_id "
                          "WHERE c.name = 'Cosmetics (20%)'")
                 .toInt(),
             2);
}

void TaxSettingsTest::vatReportShowsAndExportsThePeriod()
{
    const Drug lotion = DrugFixtures::addDrug(*m_env, {.name = QStringLiteral("Nivea Lotion")});
    setCategory(*m_env, lotion.id, Tax::Treatment::Standard);
    // 2 x 5,900 = 11,800, less the discount of 200, leaves 11,600 including VAT. The VAT part is
    // 11,600 x 18 / 118 = 1,769.49.
    recordTaxedSale(*m_env, {.lines = {{lotion.id, 2, 5900}}, .discount = 200});
    const qint64 admin = SaleFixtures::userId(*m_env, QStringLiteral("admin"));
    TestEnvironment::wait(m_env->db().transaction([admin](Connection& c) {
        Ops::recordInputVat(c, {QStringLiteral("INV-7"), QStringLiteral("Acme"), 500, Clock::now()}, admin);
    }));

    auto* dialog = new VatReportDialog;
    // The unique_ptr below owns the dialog. If closing deleted it as well, it would be destroyed
    // twice.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    const std::unique_ptr<VatReportDialog> owner(dialog);
    // The order is part of the check: sales by category, then each input VAT entry, then the three
    // totals.
    QTRY_COMPARE(
        column(dialog->table(), 0),
        (QStringList{Tax::standardName,
                     QStringLiteral("Input VAT: INV-7 (Acme), ") + Fmt::shownDate(Clock::now().date()),
                     QStringLiteral("Output VAT"), QStringLiteral("Input VAT"),
                     QStringLiteral("VAT Payable")}));
    // 11,600 paid at 18%: VAT 1,769.49, less 500 input VAT.
    QCOMPARE(column(dialog->table(), 4),
             (QStringList{"UGX 1,769.49", "UGX 500", "UGX 1,769.49", "UGX 500", "UGX 1,269.49"}));

    const QString path = QDir(m_env->documentsDir()).filePath(QStringLiteral("vat.xlsx"));
    // The answer to the file dialog is set before the click, so the export finds its path without
    // anyone choosing one.
    m_env->dialogs().setNextFileName(path);
    QTest::mouseClick(dialog->exportButton(), Qt::LeftButton);
    QString error;
    // Read with no wait in between, so the export has to be finished by the time the click
    // returns.
    const QList<Readers::XlsxSheet> sheets = Readers::readXlsx(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const auto vat = std::find_if(sheets.begin(), sheets.end(), [](const Readers::XlsxSheet& sheet) {
        return sheet.name == QLatin1String("VAT");
    });
    QVERIFY(vat != sheets.end());
    // Row 1 is the first category. value() gives an empty cell for a missing index, so a sheet
    // that is too short fails the comparison instead of stopping the program.
    QCOMPARE(vat->rows.value(1).value(0).value.toString(), Tax::standardName);
    QCOMPARE(vat->rows.value(1).value(2).value.toDouble(), 11600.0);
    // QCOMPARE allows doubles only a tiny relative difference, so the unrounded 1769.4915... would
    // fail: the sheet has to hold the rounded amount.
    QCOMPARE(vat->rows.value(1).value(4).value.toDouble(), 1769.49);
    QCOMPARE(vat->rows.last().value(0).value.toString(), QStringLiteral("VAT Payable"));
    QCOMPARE(vat->rows.last().value(4).value.toDouble(), 1269.49);
}

void TaxSettingsTest::aFailedDocumentIsSentAgainFromTheQueue()
{
    const Drug lotion = DrugFixtures::addDrug(*m_env, {.name = QStringLiteral("Nivea Lotion")});
    setCategory(*m_env, lotion.id, Tax::Treatment::Standard);
    const Sale sale = recordTaxedSale(*m_env, {.lines = {{lotion.id, 1, 5900}}});
    TestEnvironment::wait(m_env->db().transaction([](Connection& c) {
        // The query names no sale, which works because the one sale above left the only document
        // in this fresh database.
        Ops::saveFiscalFailure(c, c.scalar(QStringLiteral("SELECT id FROM fiscal_documents")).toLongLong(),
                               QStringLiteral("2124: The goods code is not registered"));
    }));

    auto* dialog = new FiscalQueueDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    const std::unique_ptr<FiscalQueueDialog> owner(dialog);
    QTRY_COMPARE(dialog->table()->rowCount(), 1);
    QCOMPARE(column(dialog->table(), 0), QStringList{sale.receiptNumber});
    QCOMPARE(column(dialog->table(), 2), QStringList{QStringLiteral("Failed")});
    QCOMPARE(column(dialog->table(), 6),
             QStringList{QStringLiteral("2124: The goods code is not registered")});
    auto* again = dialog->findChild<QPushButton*>(QStringLiteral("sendAgainButton"));
    // There is nothing to send again until a row is selected.
    QVERIFY(!again->isEnabled());
    dialog->table()->selectRow(0);
    QVERIFY(again->isEnabled());
    QTest::mouseClick(again, Qt::LeftButton);
    QTRY_COMPARE(column(dialog->table(), 2), QStringList{QStringLiteral("Pending")});
    // The table is waited for first; then the database is read, to show that the new status was
    // stored and not merely displayed.
    QCOMPARE(m_env->scalar("SELECT status FROM fiscal_documents").toString(), TaxSchema::Status::pending);
}

// The include below brings in the moc output for the class. It is needed because a Q_OBJECT class
// declared in a .cpp file has no header for moc to work from.
QTEST_MAIN(TaxSettingsTest)
#include "tax_settings_test.moc"
