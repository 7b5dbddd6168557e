/*
 * Shows a register for a chosen drug and period, and prints or exports the same rows. A change in
 * any of the four filters runs reload(), which reads asynchronously and hands the result to
 * show(); that keeps it in m_read, from which sections() builds what the table, the printed
 * document and the workbook use. Two counters guard the reads: m_generation drops answers that a
 * newer request has overtaken, and m_loading counts requests still unanswered. RegistersScreen
 * wraps the page in an access gate that creates it through a factory.
 */
#include "views/registers/registers_screen.h"

#include "config/app_theme.h"
#include "database/app_database.h"
#include "documents/report_export.h"
#include "logic/register_tables.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "services/settings_service.h"
#include "util/clock.h"
#include "util/formatting.h"
#include "util/futures.h"
#include "views/registers/dispensing_lists_dialog.h"
#include "views/routes.h"
#include "widgets/access_gate.h"
#include "widgets/message_bar.h"
#include "widgets/screen_scaffold.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The caption text doubles as the field's accessible name, so the two cannot drift apart. The
// returned box owns both the caption and the field.
QWidget* labelled(const QString& text, QWidget* field)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* caption = new QLabel(text, box);
    caption->setBuddy(field);
    layout->addWidget(caption);
    field->setParent(box);
    field->setAccessibleName(text);
    layout->addWidget(field);
    return box;
}

// Shown text only. The entry's data is an empty string, and that emptiness is what sections()
// tests for.
const QString allDrugs = QStringLiteral("All register drugs");

} // namespace

// The order matters: the filters get their first values before their signals are connected, so
// building the page does not start reads. The drug names are then fetched, and the first reload()
// runs once they have arrived.
RegistersPage::RegistersPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("registersPage"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new ScreenScaffold(Routes::registers, &AppContext::instance().auth(), this);
    root->addWidget(m_scaffold);

    m_print = new QPushButton(AppTheme::icon(QStringLiteral("print"), QColor::fromRgb(AppTheme::primary), 18),
                              QStringLiteral("Print"));
    m_print->setProperty("kind", QStringLiteral("outlined"));
    m_print->setObjectName(QStringLiteral("printRegisterButton"));
    m_print->setAccessibleName(QStringLiteral("Print"));
    m_print->setToolTip(
        QStringLiteral("The register as an inspector reads it: the preview, its PDF and Print..."));
    m_export =
        new QPushButton(AppTheme::icon(QStringLiteral("table_chart"), QColor::fromRgb(AppTheme::primary), 18),
                        QStringLiteral("Export Excel"));
    m_export->setObjectName(QStringLiteral("exportRegisterButton"));
    m_export->setAccessibleName(QStringLiteral("Export Excel"));
    m_export->setProperty("kind", QStringLiteral("outlined"));
    m_lists =
        new QPushButton(AppTheme::icon(QStringLiteral("settings"), QColor::fromRgb(AppTheme::primary), 18),
                        QStringLiteral("Classes & Shorthand"));
    m_lists->setObjectName(QStringLiteral("dispensingListsButton"));
    m_lists->setAccessibleName(QStringLiteral("Classes & Shorthand"));
    m_lists->setToolTip(QStringLiteral("The legal classes, the shorthand of directions and the label paper"));
    m_lists->setProperty("kind", QStringLiteral("outlined"));
    m_scaffold->addHeaderWidget(m_lists);
    m_scaffold->addHeaderWidget(m_export);
    m_scaffold->addHeaderWidget(m_print);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(ScreenScaffold::contentPadding, 0, ScreenScaffold::contentPadding,
                               ScreenScaffold::contentPadding);
    column->setSpacing(12);
    auto* filters = new QHBoxLayout;
    filters->setSpacing(12);
    m_register = new QComboBox;
    m_register->setObjectName(QStringLiteral("registerChoice"));
    // The enum value is stored as the item's data and cast back wherever the choice is read, so
    // the order and wording of the entries can change freely.
    m_register->addItem(QStringLiteral("Classified drugs book"), int(Register::Book));
    m_register->addItem(QStringLiteral("Prescription register"), int(Register::Prescriptions));
    m_drug = new QComboBox;
    m_drug->setObjectName(QStringLiteral("registerDrugChoice"));
    m_drug->addItem(allDrugs, QString());
    m_drug->setMinimumWidth(220);
    const QDate today = Clock::now().date();
    // The period starts out as the current month so far: on 17 March it runs from 1 March to 17
    // March.
    m_from = new QDateEdit(QDate(today.year(), today.month(), 1));
    m_from->setObjectName(QStringLiteral("registerFromField"));
    m_to = new QDateEdit(today);
    m_to->setObjectName(QStringLiteral("registerToField"));
    for (QDateEdit* edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(Fmt::shownDatePattern());
    }
    filters->addWidget(labelled(QStringLiteral("Register"), m_register));
    filters->addWidget(labelled(QStringLiteral("Drug"), m_drug));
    filters->addWidget(labelled(QStringLiteral("From"), m_from));
    filters->addWidget(labelled(QStringLiteral("To"), m_to));
    filters->addStretch(1);
    column->addLayout(filters);
    m_balance = new QLabel;
    m_balance->setObjectName(QStringLiteral("registerBalanceLine"));
    m_balance->setWordWrap(true);
    m_balance->setAccessibleName(QStringLiteral("Balance against stock"));
    column->addWidget(m_balance);
    m_table = new QTableWidget;
    m_table->setObjectName(QStringLiteral("registerTable"));
    m_table->setAccessibleName(QStringLiteral("Register entries"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    column->addWidget(m_table, 1);
    m_scaffold->setContent(content);

    connect(m_register, &QComboBox::currentIndexChanged, this, &RegistersPage::reload);
    connect(m_drug, &QComboBox::currentIndexChanged, this, &RegistersPage::reload);
    connect(m_from, &QDateEdit::dateChanged, this, &RegistersPage::reload);
    connect(m_to, &QDateEdit::dateChanged, this, &RegistersPage::reload);
    connect(m_print, &QPushButton::clicked, this, &RegistersPage::print);
    connect(m_export, &QPushButton::clicked, this, &RegistersPage::exportWorkbook);
    connect(m_lists, &QPushButton::clicked, this, [this] {
        auto* dialog = new DispensingListsDialog(this);
        // A new dialog is made for each click, so it has to delete itself when closed; otherwise
        // they would pile up as children of the page.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &DispensingListsDialog::saved, this,
                [this] { MessageBar::show(this, QStringLiteral("Classes, shorthand and labels saved")); });
        dialog->open();
    });

    // The fetch of the names counts as loading too, so isLoading() is true from construction on.
    ++m_loading;
    Futures::observe(
        registerDrugNames(AppContext::instance().database()), this,
        [this](const QStringList& names) {
            --m_loading;
            // Keeps changes to the drug list from triggering reload() through currentIndexChanged;
            // the single call after the loop does the read. The blocker lasts until the end of
            // this callback, so reload() runs under it too, which is harmless as it only reads the
            // combo box.
            const QSignalBlocker blocker(m_drug);
            for (const QString& name : names)
                m_drug->addItem(name, name);
            reload();
        },
        [this](const QString& error) {
            --m_loading;
            MessageBar::show(this, QStringLiteral("Error loading the registers: ") + error,
                             MessageBar::Kind::Error);
        });
}

// Each call takes a new number and remembers it in the callback. If two filters change quickly,
// giving reads 4 and 5, a late answer to 4 finds m_generation at 5 and is not shown. Both answers
// still lower m_loading, so isLoading() stays true until the last one is in.
void RegistersPage::reload()
{
    const int generation = ++m_generation;
    ++m_loading;
    Futures::observe(
        readRegisters(AppContext::instance().database(), m_drug->currentData().toString(),
                      m_from->date().startOfDay(), m_to->date().endOfDay()),
        this,
        [this, generation](const RegisterRead& read) {
            --m_loading;
            if (generation == m_generation)
                show(read);
        },
        [this](const QString& error) {
            --m_loading;
            MessageBar::show(this, QStringLiteral("Error loading the registers: ") + error,
                             MessageBar::Kind::Error);
        });
}

// Builds the sections anew from m_read at each call, without a database read. The prescription
// register gives exactly one section, even without entries; the book gives one per drug page and
// so may give none, a case that callers have to handle.
QList<RegisterSection> RegistersPage::sections() const
{
    QList<RegisterSection> out;
    if (Register(m_register->currentData().toInt()) == Register::Prescriptions) {
        out << RegisterTables::prescriptionSection(
            m_read.prescriptions,
            m_drug->currentData().toString().isEmpty() ? QStringLiteral("All drugs") : m_drug->currentText());
        return out;
    }
    for (const DrugRegisterPage& page : m_read.pages)
        out << RegisterTables::bookSection(page);
    return out;
}

// Runs for the newest read only. It stores the result before calling sections(), which works from
// m_read, and then rebuilds the balance line and the whole table. Like the dialog's method of this
// name, it hides QWidget::show() within the class.
void RegistersPage::show(const RegisterRead& read)
{
    m_read = read;
    // Collects only the drugs whose balance is off, each as one phrase. Two of them might read "A:
    // book 12, stock 10; B: book 3, stock 4". The balances are checked whichever register is
    // chosen.
    QStringList differing;
    for (const RegisterBalance& balance : read.balances)
        if (!balance.agrees())
            differing << QStringLiteral("%1: book %2, stock %3")
                             .arg(balance.drugName)
                             .arg(balance.book)
                             .arg(balance.stock);
    m_balance->setText(differing.isEmpty()
                           ? QStringLiteral("Every balance in the book equals its drug's stock.")
                           : QStringLiteral("The book differs from the stock: ") +
                                 differing.join(QStringLiteral("; ")));
    m_balance->setStyleSheet(
        QStringLiteral("color: %1;")
            .arg(QColor::fromRgb(differing.isEmpty() ? AppTheme::textSecondary : AppTheme::error).name()));

    const QList<RegisterSection> shown = sections();
    // The table has one header for all its rows, taken from the first section; this relies on the
    // book's pages sharing the same columns.
    QStringList header = shown.isEmpty() ? QStringList() : shown.first().header;
    const bool book = Register(m_register->currentData().toInt()) == Register::Book;
    if (book)
        header.prepend(QStringLiteral("Drug"));
    // clear() removes items and header texts but keeps the table's dimensions, so both counts are
    // set again below. The columns must exist before their labels are set.
    m_table->clear();
    m_table->setColumnCount(int(header.size()));
    m_table->setHorizontalHeaderLabels(header);
    // The rows are counted first because setItem() needs an existing row. Pages with 3 and 2 rows
    // make 5, and the second page then starts at row 3, since the row index runs on across
    // sections.
    int rows = 0;
    for (const RegisterSection& section : shown)
        rows += int(section.rows.size());
    m_table->setRowCount(rows);
    int row = 0;
    for (const RegisterSection& section : shown)
        for (const QStringList& cells : section.rows) {
            int column = 0;
            // The book mixes the pages of several drugs in one table, so each row begins with its
            // section's title. This moves the cells one column to the right: cell 0 lands in
            // column 1.
            if (book)
                m_table->setItem(row, column++, new QTableWidgetItem(section.title));
            for (qsizetype i = 0; i < cells.size(); ++i) {
                auto* item = new QTableWidgetItem(cells[i]);
                // Indexed by i, not by column, because the section's alignments know nothing of
                // the added drug column. A cell without an alignment of its own is set to the
                // left.
                item->setTextAlignment(section.alignments.value(i, Qt::AlignLeft) | Qt::AlignVCenter);
                m_table->setItem(row, column++, item);
            }
            ++row;
        }
    m_table->resizeColumnsToContents();
}

// Takes the sections directly, without the drug column that show() and exportWorkbook() add, so
// each drug of the book remains a section of its own. Without a signed-in user the name in the
// "Printed by" line is left blank.
void RegistersPage::print()
{
    const bool book = Register(m_register->currentData().toInt()) == Register::Book;
    const CompanySettings& company = AppContext::instance().settings().company();
    const std::optional<User>& user = AppContext::instance().auth().currentUser();
    auto document = std::make_shared<RegisterDocument>(
        book ? QStringLiteral("Classified Drugs Book") : QStringLiteral("Prescription Register"),
        RegisterTables::periodLine(m_from->date(), m_to->date()),
        QStringLiteral("Printed by %1 on %2")
            .arg(user ? user->fullName : QString(), Fmt::date(Clock::now(), "dd/MM/yyyy HH:mm")),
        ReportLetterhead{company.companyName, company.address}, sections());
    Futures::observe(
        ReportExport::exportPdf(AppContext::instance().printService(),
                                book ? QStringLiteral("Classified_Drugs_Book")
                                     : QStringLiteral("Prescription_Register"),
                                std::move(document)),
        this, [] {},
        [this](const QString& error) { MessageBar::show(this, error, MessageBar::Kind::Error); });
}

// Runs synchronously, unlike print(): the workbook is built in memory and then handed on to be
// saved. The prescription register goes out as its single section, while the book's sections are
// merged into one first.
void RegistersPage::exportWorkbook()
{
    const QList<RegisterSection> shown = sections();
    // The first section serves as the template for header and alignments; without sections, an
    // empty one stands in, so a book with no pages still gets a sheet headed "Drug".
    RegisterSection all = shown.isEmpty() ? RegisterSection{} : shown.first();
    const bool book = Register(m_register->currentData().toInt()) == Register::Book;
    if (book) {
        // One sheet of every page's rows, the drug first, as the table on screen.
        all.title = QStringLiteral("Classified Drugs Book");
        all.header.prepend(QStringLiteral("Drug"));
        // Header, alignments and cells each gain one entry at the front, so that index 0 means the
        // drug in all three.
        all.alignments.prepend(Qt::AlignLeft);
        all.rows.clear();
        for (const RegisterSection& section : shown)
            for (QStringList cells : section.rows) {
                cells.prepend(section.title);
                all.rows << cells;
            }
    }
    try {
        const XlsxReport report = RegisterTables::workbookOf(all);
        const std::optional<QString> path = ReportExport::saveWorkbook(
            AppContext::instance().fileDialogs(), QStringLiteral("Export Register"),
            (book ? QStringLiteral("classified_drugs_book_") : QStringLiteral("prescription_register_")) +
                Fmt::date(m_from->date(), "yyyyMMdd") + QLatin1Char('_') +
                Fmt::date(m_to->date(), "yyyyMMdd") + QStringLiteral(".xlsx"),
            report.toBytes());
        // No path means that nothing was saved, and no message is shown.
        if (path)
            MessageBar::show(this, QStringLiteral("Register saved to ") + *path);
    } catch (const std::exception& e) {
        MessageBar::show(this, QStringLiteral("Error exporting Excel: ") + errorText(e),
                         MessageBar::Kind::Error);
    }
}

RegistersScreen::RegistersScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("registersScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The page is built by the factory rather than here, because its constructor already starts
    // reading the registers.
    m_gate = new AccessGate(
        AppContext::instance().auth(), Routes::registers, [] { return new RegistersPage; },
        AccessGate::Renewal::OnAccessChange, this);
    layout->addWidget(m_gate);
}

bool RegistersScreen::isAccessDenied() const
{
    return m_gate->isDenied();
}

RegistersPage* RegistersScreen::page() const
{
    return m_gate->pageAs<RegistersPage>();
}
