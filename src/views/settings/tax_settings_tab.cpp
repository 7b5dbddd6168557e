/*
 * Three cards of widgets stand between the user, a FiscalSettings value and the tax tables. load()
 * fills the widgets and collect() reads them back, while the constructor subscribes to the tax
 * book and the queue counts, which then feed showBook() and the counts label. Adding, renaming and
 * rating a category write to the database and report in a message bar; the table changes through
 * the subscription. The connection test builds its client from collect() and m_tin, so it runs on
 * what the tab holds, saved or not.
 */
#include "views/settings/tax_settings_tab.h"

#include "database/operations_fiscal.h"
#include "database/operations_tax.h"
#include "platform/file_dialogs.h"
#include "services/app_context.h"
#include "services/fiscal_service.h"
#include "services/fiscal_setup.h"
#include "services/settings_service.h"
#include "util/clock.h"
#include "util/formatting.h"
#include "util/futures.h"
#include "views/settings/fiscal_queue_dialog.h"
#include "views/settings/settings_form.h"
#include "views/settings/vat_report_dialog.h"
#include "widgets/message_bar.h"
#include "widgets/toggle_switch.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The button has no parent yet; it gets one when the row holding it joins a card's layout. The
// accessible name is a copy of the text, so a later relabelling has to change both.
QPushButton* button(const QString& text, const QString& objectName)
{
    auto* b = new QPushButton(text);
    b->setObjectName(objectName);
    b->setAccessibleName(text);
    return b;
}

QLineEdit* field(const QString& objectName, const QString& placeholder = {})
{
    auto* edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setPlaceholderText(placeholder);
    edit->setMaximumWidth(520);
    return edit;
}

QHBoxLayout* row(const QList<QWidget*>& widgets)
{
    auto* layout = new QHBoxLayout;
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    layout->addStretch(1);
    return layout;
}

} // namespace

TaxSettingsTab::TaxSettingsTab(QWidget* parent) : QWidget(parent)
{
    using SettingsForm::labeled;
    setObjectName(QStringLiteral("taxSettingsTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    column->addWidget(SettingsForm::pageHeading(
        QStringLiteral("Tax & Fiscal Receipts"),
        QStringLiteral("VAT by item and Uganda's electronic fiscal receipts (EFRIS)")));

    // Registration and the service.
    QVBoxLayout* body = nullptr;
    // card() takes `body` by reference and points it at the new card's layout. The two cards below
    // reuse the pointer, so a row added after the next card() call lands in that card instead.
    QFrame* registration =
        SettingsForm::card(QStringLiteral("VAT Registration"), QStringLiteral("receipt"), body);
    m_vatRegistered = new ToggleSwitch;
    m_vatRegistered->setObjectName(QStringLiteral("vatRegisteredSwitch"));
    body->addWidget(SettingsForm::switchRow(
        QStringLiteral("VAT-Registered"),
        QStringLiteral("Sales carry VAT by category and every receipt is fiscalised through EFRIS"),
        m_vatRegistered));
    m_tinLabel = SettingsForm::text({}, QStringLiteral("secondary"));
    m_tinLabel->setObjectName(QStringLiteral("fiscalTinLabel"));
    body->addWidget(m_tinLabel);
    m_deviceNumber =
        field(QStringLiteral("deviceNumberField"), QStringLiteral("The device number URA gave this till"));
    body->addWidget(labeled(QStringLiteral("Device Number"), m_deviceNumber));
    m_service = new QComboBox;
    m_service->setObjectName(QStringLiteral("fiscalServiceChoice"));
    m_service->setMaximumWidth(520);
    // The key goes in as item data: updateFields() compares it and collect() returns it, while the
    // label is just for display.
    for (const FiscalSetup::Service& service : FiscalSetup::services())
        m_service->addItem(service.label, service.key);
    body->addWidget(labeled(QStringLiteral("Fiscal Service"), m_service));
    m_customAddress = field(QStringLiteral("serviceAddressField"), QStringLiteral("https://…"));
    body->addWidget(labeled(QStringLiteral("Service Address"), m_customAddress));
    m_enablerAddress = field(QStringLiteral("enablerAddressField"), FiscalSetup::defaultEnablerAddress);
    body->addWidget(labeled(QStringLiteral("Offline Enabler Address"), m_enablerAddress));
    // Connected once the services are in and the address fields exist. The first addItem() moves
    // the index from -1 to 0, and updateFields() reads those fields through collect(); with an
    // earlier connection it would meet null pointers.
    connect(m_service, &QComboBox::currentIndexChanged, this, &TaxSettingsTab::updateFields);
    connect(m_vatRegistered, &ToggleSwitch::toggled, this, &TaxSettingsTab::updateFields);

    // The keys: entered from a file, never shown.
    m_keyLabel = SettingsForm::text({}, QStringLiteral("secondary"));
    m_keyLabel->setObjectName(QStringLiteral("tillKeyLabel"));
    m_serviceKeyLabel = SettingsForm::text({}, QStringLiteral("secondary"));
    m_serviceKeyLabel->setObjectName(QStringLiteral("serviceKeyLabel"));
    QPushButton* importKey = button(QStringLiteral("Import Key File…"), QStringLiteral("importKeyButton"));
    connect(importKey, &QPushButton::clicked, this, &TaxSettingsTab::importKey);
    body->addWidget(m_keyLabel);
    body->addWidget(m_serviceKeyLabel);
    m_testButton = button(QStringLiteral("Test Connection"), QStringLiteral("testConnectionButton"));
    connect(m_testButton, &QPushButton::clicked, this, &TaxSettingsTab::testConnection);
    body->addLayout(row({importKey, m_testButton}));
    m_testResult = SettingsForm::text({}, QStringLiteral("caption"));
    m_testResult->setObjectName(QStringLiteral("testConnectionResult"));
    m_testResult->setWordWrap(true);
    m_testResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->addWidget(m_testResult);
    column->addWidget(registration);

    // The categories and their rates.
    QFrame* categories =
        SettingsForm::card(QStringLiteral("Tax Categories"), QStringLiteral("category"), body);
    // The four columns follow the order of the header labels below and of `cells` in showBook(); a
    // new column has to be added in all three places.
    m_categories = new QTableWidget(0, 4);
    m_categories->setObjectName(QStringLiteral("taxCategoriesTable"));
    m_categories->setAccessibleName(QStringLiteral("Tax Categories"));
    m_categories->setHorizontalHeaderLabels({QStringLiteral("Category"), QStringLiteral("Treatment"),
                                             QStringLiteral("Rate Today"), QStringLiteral("Rates")});
    m_categories->horizontalHeader()->setStretchLastSection(true);
    m_categories->verticalHeader()->hide();
    m_categories->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With whole rows selected, one at a time, the selected items share one category, which is
    // what selectedCategory() relies on.
    m_categories->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_categories->setSelectionMode(QAbstractItemView::SingleSelection);
    m_categories->setMinimumHeight(160);
    body->addWidget(m_categories);
    // The three buttons below share these inputs: the name serves Add and Rename, the rate and its
    // date serve Add and Set Rate, and the treatment is read by Add alone.
    m_categoryName = field(QStringLiteral("categoryNameField"));
    m_categoryName->setMaximumWidth(240);
    m_treatment = new QComboBox;
    m_treatment->setObjectName(QStringLiteral("treatmentChoice"));
    for (const Tax::Treatment treatment :
         {Tax::Treatment::Standard, Tax::Treatment::ZeroRated, Tax::Treatment::Exempt})
        m_treatment->addItem(Tax::label(treatment), int(treatment));
    m_rate = new QDoubleSpinBox;
    m_rate->setObjectName(QStringLiteral("rateField"));
    // The field works in percent while Tax::Rate holds a fraction, hence the factor of 100 here
    // and the division in addCategory() and setRate(). Without an explicit range a spin box ends
    // at 99.99 and could not hold 100.
    m_rate->setRange(0, 100);
    m_rate->setDecimals(2);
    m_rate->setSuffix(QStringLiteral(" %"));
    m_rate->setValue(Tax::standardRate * 100);
    m_rateFrom = new QDateEdit(Clock::now().date());
    m_rateFrom->setObjectName(QStringLiteral("rateFromField"));
    m_rateFrom->setCalendarPopup(true);
    m_rateFrom->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    QPushButton* add = button(QStringLiteral("Add Category"), QStringLiteral("addCategoryButton"));
    QPushButton* setRate = button(QStringLiteral("Set Rate"), QStringLiteral("setRateButton"));
    QPushButton* rename = button(QStringLiteral("Rename"), QStringLiteral("renameCategoryButton"));
    rename->setToolTip(QStringLiteral("Gives the selected category the name typed"));
    setRate->setToolTip(
        QStringLiteral("The selected category's rate from the day chosen; sales already made keep theirs"));
    connect(add, &QPushButton::clicked, this, &TaxSettingsTab::addCategory);
    connect(setRate, &QPushButton::clicked, this, &TaxSettingsTab::setRate);
    connect(rename, &QPushButton::clicked, this, &TaxSettingsTab::renameCategory);
    body->addLayout(row(
        {labeled(QStringLiteral("Name"), m_categoryName), labeled(QStringLiteral("Treatment"), m_treatment),
         labeled(QStringLiteral("Rate"), m_rate), labeled(QStringLiteral("From"), m_rateFrom)}));
    body->addLayout(row({add, setRate, rename}));
    column->addWidget(categories);

    // The queue and the report.
    QFrame* receipts =
        SettingsForm::card(QStringLiteral("Fiscal Receipts"), QStringLiteral("assessment"), body);
    m_queueCounts = SettingsForm::text({}, QStringLiteral("secondary"));
    m_queueCounts->setObjectName(QStringLiteral("fiscalQueueCounts"));
    body->addWidget(m_queueCounts);
    QPushButton* queue = button(QStringLiteral("Fiscal Queue…"), QStringLiteral("fiscalQueueButton"));
    QPushButton* report = button(QStringLiteral("VAT Report…"), QStringLiteral("vatReportButton"));
    connect(queue, &QPushButton::clicked, this, [this] { (new FiscalQueueDialog(this))->open(); });
    connect(report, &QPushButton::clicked, this, [this] { (new VatReportDialog(this))->open(); });
    body->addLayout(row({queue, report}));
    column->addWidget(receipts);
    column->addStretch(1);

    AppDatabase& database = AppContext::instance().database();
    // This subscription is what refreshes the table after a category or rate is written. value(0)
    // gives a default-constructed book when the list is empty, where first() would be out of
    // bounds.
    TaxQueries(database).watchBook().listen(
        this, [this](const QList<Tax::Book>& books) { showBook(books.value(0)); });
    FiscalQueries(database).watchCounts().listen(this, [this](const QList<QPair<qint64, qint64>>& counts) {
        // Pending comes first in the pair, failed second. An empty list gives a pair of zeros,
        // shown as "0 pending, 0 failed".
        const QPair<qint64, qint64> c = counts.value(0);
        m_queueCounts->setText(QStringLiteral("%1 pending, %2 failed").arg(c.first).arg(c.second));
    });
    showKeys();
    updateFields();
}

// The trimmed number is kept as well as shown, because testConnection() puts it into the company
// data. A text of blanks counts as not set.
void TaxSettingsTab::setTin(const QString& tin)
{
    m_tin = tin.trimmed();
    m_tinLabel->setText(m_tin.isEmpty() ? QStringLiteral("TIN: not set (enter it on the Company tab)")
                                        : QStringLiteral("TIN: %1 (from the Company tab)").arg(m_tin));
}

// Setting the switch or the service can fire updateFields() midway, while the address fields still
// hold their old text. The closing call settles the state, also when neither value changed and no
// signal came.
void TaxSettingsTab::load(const FiscalSettings& fiscal)
{
    m_vatRegistered->setChecked(fiscal.vatRegistered);
    m_deviceNumber->setText(fiscal.deviceNumber);
    SettingsForm::selectValue(m_service, fiscal.service);
    // With no entry selected, collect() would return an empty service key, so the first service is
    // taken instead.
    if (m_service->currentIndex() < 0)
        m_service->setCurrentIndex(0);
    m_customAddress->setText(fiscal.customAddress);
    m_enablerAddress->setText(fiscal.enablerAddress);
    updateFields();
}

// Builds a fresh value from the widgets, so a FiscalSettings member not assigned here leaves with
// its default. updateFields() and testConnection() call it too, at moments when nothing is being
// saved, so it must stay free of side effects.
FiscalSettings TaxSettingsTab::collect() const
{
    FiscalSettings fiscal;
    fiscal.vatRegistered = m_vatRegistered->isChecked();
    fiscal.deviceNumber = m_deviceNumber->text().trimmed();
    fiscal.service = m_service->currentData().toString();
    fiscal.customAddress = m_customAddress->text().trimmed();
    fiscal.enablerAddress = m_enablerAddress->text().trimmed();
    return fiscal;
}

void TaxSettingsTab::updateFields()
{
    // The literal has to equal the key of the custom entry in FiscalSetup::services(), or the
    // address field would stay disabled for it.
    const bool custom = m_service->currentData().toString() == QLatin1String("custom");
    m_customAddress->setEnabled(custom);
    // A preset service's address shows in the field, greyed; a custom one is typed there.
    m_customAddress->setPlaceholderText(custom ? QStringLiteral("https://…")
                                               : FiscalSetup::addressOf(collect()));
}

// Nothing here watches the keys, so code that changes one has to call this afterwards, as
// importKey() does. The labels get the text of describe(), not the key.
void TaxSettingsTab::showKeys()
{
    FiscalKeys& keys = AppContext::instance().fiscal().keys();
    m_keyLabel->setText(QStringLiteral("Till key: ") + FiscalKeys::describe(keys.clientKey()));
    m_serviceKeyLabel->setText(QStringLiteral("Service key: ") + FiscalKeys::describe(keys.serviceKey()));
}

void TaxSettingsTab::importKey()
{
    const std::optional<QString> path = AppContext::instance().fileDialogs().openFile(
        QStringLiteral("Import Till Key"), QStringLiteral("Key files (*.pem *.p12 *.pfx);;All files (*)"));
    if (!path)
        return;
    // `ok` tells Cancel from an accepted empty password. Both return an empty string, but the
    // second is valid for a file without one.
    bool ok = false;
    QString password = QInputDialog::getText(
        this, QStringLiteral("Key File Password"),
        QStringLiteral("Password of the key file (empty when it has none):"), QLineEdit::Password, {}, &ok);
    if (!ok)
        return;
    // The password now exists as text and as UTF-8 bytes. The text is blanked at once, the bytes
    // after the import has used them.
    QByteArray secret = password.toUtf8();
    password.fill(QLatin1Char(' '));
    try {
        AppContext::instance().fiscal().keys().importClientKey(*path, secret);
        MessageBar::show(this, QStringLiteral("Till key imported"), MessageBar::Kind::Success);
    } catch (const std::exception& e) {
        MessageBar::show(this, QStringLiteral("The key was not imported: ") + errorText(e),
                         MessageBar::Kind::Error);
    }
    // Reached after success and after a caught exception alike; a return added inside the block
    // above would skip the wiping and the label refresh.
    secret.fill(0);
    showKeys();
}

// Builds the client here, runs the clock check on a pool thread and reports in the result label.
// The button is off meanwhile, so each way out (no client, an answer, an error) has to turn it on
// again.
void TaxSettingsTab::testConnection()
{
    m_testButton->setEnabled(false);
    m_testResult->setText(QStringLiteral("Asking the service for its time…"));
    // The call waits for the service: on a pool thread, with a client of what the tab holds now.
    std::shared_ptr<FiscalDevice> device;
    // A copy, so replacing the TIN affects this test alone and the stored company settings keep
    // theirs.
    CompanySettings company = AppContext::instance().settings().company();
    company.tin = m_tin;
    try {
        device = AppContext::instance().fiscal().deviceFor(collect(), company);
    } catch (const std::exception& e) {
        m_testButton->setEnabled(true);
        m_testResult->setText(QStringLiteral("Not connected: ") + errorText(e));
        return;
    }
    // The pool lambda captures the shared pointer by value and not `this`: the device outlives
    // this function, and no widget is touched off the GUI thread. The two callbacks do use widgets
    // and get `this` as context.
    Futures::observe(
        Futures::onPool([device] { return device->checkClock(); }), this,
        [this](const ClockCheck& clock) {
            m_testButton->setEnabled(true);
            const QString difference = QStringLiteral("the clocks differ by %1 s (the service allows %2 s)")
                                           .arg(clock.differenceSeconds)
                                           .arg(clock.allowedSeconds);
            // An answer counts as connected even when acceptable() is false; the text then adds
            // that documents will be refused and what to correct.
            m_testResult->setText(
                clock.acceptable()
                    ? QString(QStringLiteral("Connected: ") + difference)
                    : QString(QStringLiteral("Connected, but the service will refuse documents: ") +
                              difference + QStringLiteral(". Correct this computer's clock.")));
        },
        [this](const QString& error) {
            m_testButton->setEnabled(true);
            m_testResult->setText(QStringLiteral("Not connected: ") + error);
        });
}

// Refills the table from the book. setRowCount() drops surplus rows or appends empty ones, and
// setItem() takes ownership and deletes the item it replaces, so repeated updates do not pile up
// cells.
void TaxSettingsTab::showBook(const Tax::Book& book)
{
    m_book = book;
    const QDate today = Clock::now().date();
    m_categories->setRowCount(int(book.categories().size()));
    int r = 0;
    for (const Tax::Category& category : book.categories()) {
        // Sorted on a copy, because the book is const here. The history then reads from the oldest
        // rate to the newest, whatever order they were stored in.
        QList<Tax::Rate> rates = category.rates;
        std::sort(rates.begin(), rates.end(),
                  [](const Tax::Rate& a, const Tax::Rate& b) { return a.effectiveFrom < b.effectiveFrom; });
        QStringList history;
        for (const Tax::Rate& rate : rates)
            history << QStringLiteral("%1 from %2")
                           .arg(Tax::ratePercent(rate.rate), Fmt::shownDate(rate.effectiveFrom));
        // rateOn() can return nothing; the column then shows a dash, while the history still lists
        // the rates the category has.
        const std::optional<double> now = category.rateOn(today);
        const QStringList cells{category.name, Tax::label(category.treatment),
                                now ? Tax::ratePercent(*now) : QStringLiteral("—"),
                                history.join(QStringLiteral(", "))};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Each cell carries the category id, so selectedCategory() can read it from whichever
            // item of the row comes first.
            item->setData(Qt::UserRole, category.id);
            m_categories->setItem(r, c, item);
        }
        ++r;
    }
    m_categories->resizeColumnsToContents();
}

void TaxSettingsTab::addCategory()
{
    const auto treatment = Tax::Treatment(m_treatment->currentData().toInt());
    std::optional<Tax::Rate> rate;
    // For the Standard treatment 18.00 in the field becomes 0.18 from the chosen day. For the
    // other two the optional stays empty, whatever the rate and date fields show.
    if (treatment == Tax::Treatment::Standard)
        rate = Tax::Rate{m_rate->value() / 100, m_rateFrom->date()};
    Futures::observe(
        TaxQueries(AppContext::instance().database())
            .addCategory(m_categoryName->text().trimmed(), treatment, rate),
        this,
        [this](qint64) {
            // Cleared on success; after an error the name stays in the field to be corrected.
            m_categoryName->clear();
            MessageBar::show(this, QStringLiteral("Tax category added"), MessageBar::Kind::Success);
        },
        [this](const QString& error) { MessageBar::show(this, error, MessageBar::Kind::Error); });
}

std::optional<qint64> TaxSettingsTab::selectedCategory()
{
    const QList<QTableWidgetItem*> selected = m_categories->selectedItems();
    if (selected.isEmpty()) {
        MessageBar::show(this, QStringLiteral("Select a category first"), MessageBar::Kind::Error);
        return std::nullopt;
    }
    return selected.first()->data(Qt::UserRole).toLongLong();
}

// The new name comes from the field that Add Category uses, and selecting a row does not fill it.
// A successful rename leaves the text in place.
void TaxSettingsTab::renameCategory()
{
    const std::optional<qint64> id = selectedCategory();
    if (!id)
        return;
    Futures::observe(
        TaxQueries(AppContext::instance().database()).renameCategory(*id, m_categoryName->text().trimmed()),
        this,
        [this] { MessageBar::show(this, QStringLiteral("Category renamed"), MessageBar::Kind::Success); },
        [this](const QString& error) { MessageBar::show(this, error, MessageBar::Kind::Error); });
}

// The rate goes in with its start day: 16.50 in the field is written as 0.165 from the chosen
// date. The treatment box plays no part here.
void TaxSettingsTab::setRate()
{
    const std::optional<qint64> id = selectedCategory();
    if (!id)
        return;
    Futures::observe(
        TaxQueries(AppContext::instance().database())
            .setRate(*id, {m_rate->value() / 100, m_rateFrom->date()}),
        this, [this] { MessageBar::show(this, QStringLiteral("Rate saved"), MessageBar::Kind::Success); },
        [this](const QString& error) { MessageBar::show(this, error, MessageBar::Kind::Error); });
}
