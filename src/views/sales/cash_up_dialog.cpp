/*
 * Adds up the takings of one day for one or all cashiers, compares the cash counted with the cash
 * expected, and records and prints the result. A change of day or cashier runs reload(), whose
 * answer goes through showFigures() into m_cashUp; updateDifference() then sets it against the
 * counted amount. submit() works only from m_cashUp, so nothing is recorded until figures have
 * arrived. The record is written first, and printing starts only when that has succeeded.
 */
#include "views/sales/cash_up_dialog.h"

#include "config/app_theme.h"
#include "database/app_database.h"
#include "database/sales_activity.h"
#include "database/sales_history_queries.h"
#include "documents/cash_up_document.h"
#include "logic/cart.h"
#include "platform/print_service.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "services/settings_service.h"
#include "util/clock.h"
#include "util/formatting.h"
#include "util/futures.h"
#include "widgets/elastic_column.h"
#include "widgets/message_bar.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

namespace {
const QString allCashiers = QStringLiteral("All cashiers");
}

CashUpDialog::CashUpDialog(AppDatabase& database, QWidget* parent)
    : FormDialog(QStringLiteral("Cash Up"), 900, QStringLiteral("Record & Print"), QString(), parent),
      m_database(database)
{
    setObjectName(QStringLiteral("cashUpDialog"));
    m_day = new QDateEdit(Clock::today());
    m_day->setCalendarPopup(true);
    m_day->setDisplayFormat(Fmt::shownDatePattern());
    m_day->setMaximumDate(Clock::today());
    addFieldGroup(QStringLiteral("Day *"), m_day, QStringLiteral("dayField"));

    m_cashier = new QComboBox;
    addFieldGroup(QStringLiteral("Cashier"), m_cashier, QStringLiteral("cashierField"));
    // Filled before the signals are connected below, so adding the first cashier does not start a
    // reload; the constructor asks for the figures once, at its end.
    loadCashiers();

    m_table = new QTableWidget(0, int(CashUpDocument::tableHeader().size()));
    m_table->setObjectName(QStringLiteral("cashUpTable"));
    m_table->setAccessibleName(QStringLiteral("Takings"));
    m_table->setHorizontalHeaderLabels(CashUpDocument::tableHeader());
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AppTheme::setupTable(m_table);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ElasticColumn::apply(m_table, 0, 140);
    m_table->setMinimumHeight(180);
    addFormWidget(m_table);

    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("cashUpStatus"));
    m_status->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textHint).name()));
    addFormWidget(m_status);

    m_counted = addTextField(QStringLiteral("Counted Cash (UGX) *"), QStringLiteral("countedField"),
                             QStringLiteral("payments"));
    m_counted->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_expected = new QLabel;
    m_expected->setObjectName(QStringLiteral("expectedCash"));
    m_expected->setFont(AppTheme::font(15, 500));
    addFormWidget(m_expected);
    m_difference = new QLabel;
    m_difference->setObjectName(QStringLiteral("cashDifference"));
    m_difference->setFont(AppTheme::font(15, 600));
    addFormWidget(m_difference);

    connect(m_day, &QDateEdit::dateChanged, this, &CashUpDialog::reload);
    connect(m_cashier, &QComboBox::currentIndexChanged, this, &CashUpDialog::reload);
    connect(m_counted, &QLineEdit::textChanged, this, &CashUpDialog::updateDifference);
    setFocusProxy(m_counted);
    reload();
}

// Zero is a valid count, as for an empty drawer; unreadable text and negative amounts give null,
// which submit() turns into a message and updateDifference() into a dash.
std::optional<double> CashUpDialog::parseAmount(const QString& text)
{
    const std::optional<double> amount = Fmt::readDecimal(text);
    if (!amount || *amount < 0)
        return std::nullopt;
    return amount;
}

void CashUpDialog::loadCashiers()
{
    const AuthService& auth = AppContext::instance().auth();
    const std::optional<User>& me = auth.currentUser();
    // Without this permission the list holds at most the signed-in user and is disabled. reload()
    // reads the disabled state as this case.
    if (!auth.hasPermission(Permission::ApproveVoids)) {
        // A cashier's own sales only.
        if (me)
            m_cashier->addItem(me->fullName, me->id);
        m_cashier->setEnabled(false);
        return;
    }
    // The entry has an invalid QVariant for its id, which chosenCashier() turns into null, meaning
    // no single cashier. It is there at once; the others follow when the users have been read, and
    // if that fails it stays the only choice.
    m_cashier->addItem(allCashiers, QVariant());
    Futures::observe(
        m_database.getAllUsers(), this,
        [this](const QList<User>& users) {
            QList<User> sellers;
            for (const User& user : users) {
                // A user is listed when their role is known and grants Sales; an unknown role name
                // leaves them out.
                const std::optional<Role> role = AccessRights::roleNamed(user.role);
                if (role && AuthService::permissions(*role).testFlag(Permission::Sales))
                    sellers.append(user);
            }
            std::sort(sellers.begin(), sellers.end(), [](const User& a, const User& b) {
                return a.fullName.localeAwareCompare(b.fullName) < 0;
            });
            // Added with the signals blocked, so filling the list cannot start another reload.
            const QSignalBlocker blocker(m_cashier);
            for (const User& user : sellers)
                m_cashier->addItem(user.fullName, user.id);
        },
        [](const QString&) {});
}

std::optional<qint64> CashUpDialog::chosenCashier() const
{
    const QVariant id = m_cashier->currentData();
    if (!id.isValid())
        return std::nullopt;
    return id.toLongLong();
}

QString CashUpDialog::cashierLabel() const
{
    return m_cashier->currentText().isEmpty() ? allCashiers : m_cashier->currentText();
}

void CashUpDialog::reload()
{
    // A disabled list with no entry means nobody is signed in. Without this test the null id would
    // ask for the takings of all cashiers.
    if (!m_cashier->isEnabled() && !chosenCashier()) {
        m_status->setText(QStringLiteral("No user is signed in"));
        return;
    }
    // Dropped at once, so submit() cannot record the old figures under the new choice while the
    // query runs.
    m_cashUp.reset();
    m_status->setText(QStringLiteral("Adding up the day…"));
    // Answers may come back out of order. If the day is changed twice and the requests are 4 and
    // 5, a late answer to 4 no longer equals m_request and is dropped, whether it brings figures
    // or an error.
    const quint64 request = ++m_request;
    Futures::observe(
        SalesHistoryQueries(m_database).getCashUp(m_day->date(), chosenCashier()), this,
        [this, request](const CashUp& cashUp) {
            if (request == m_request)
                showFigures(cashUp);
        },
        [this, request](const QString& error) {
            if (request == m_request)
                m_status->setText(QStringLiteral("Error reading the day: ") + error);
        });
}

void CashUpDialog::showFigures(const CashUp& cashUp)
{
    m_cashUp = cashUp;
    const QList<QStringList> rows = CashUpDocument::tableRows(cashUp);
    m_table->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            auto* cell = new QTableWidgetItem(rows[r][c]);
            // The first two columns are left-aligned and the rest right-aligned, so their digits
            // line up; the last row is set heavier.
            cell->setTextAlignment((c < 2 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
            if (r == rows.size() - 1)
                cell->setFont(AppTheme::font(14, 600));
            m_table->setItem(r, c, cell);
        }
    }
    m_status->setText(cashUp.lines.isEmpty() ? QStringLiteral("No sales on this day") : QString());
    updateDifference();
    Q_EMIT figuresShown();
}

void CashUpDialog::updateDifference()
{
    if (!m_cashUp) {
        m_expected->clear();
        m_difference->clear();
        return;
    }
    const double expected = m_cashUp->expectedCash();
    m_expected->setText(QStringLiteral("Expected cash: ") + Fmt::money(expected));
    const std::optional<double> counted = parseAmount(m_counted->text());
    if (!counted) {
        m_difference->setText(QStringLiteral("Difference: -"));
        m_difference->setStyleSheet(QString());
        return;
    }
    // Counted minus expected, so a shortage is negative: 95,000 against 100,000 gives -5,000 in
    // the error colour. Less than half a shilling either way counts as even, so a difference of
    // 0.4 stays in the primary colour.
    const double difference = *counted - expected;
    m_difference->setText(QStringLiteral("Difference: ") + Fmt::money(difference));
    const QRgb color = std::abs(difference) < 0.5 ? AppTheme::primary : AppTheme::error;
    m_difference->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(color).name()));
}

void CashUpDialog::submit()
{
    // The confirm button is disabled while recording; this flag also stops a second submit that
    // does not come from the button.
    if (m_recording)
        return;
    const std::optional<double> counted = parseAmount(m_counted->text());
    if (!showCheck(m_counted, counted ? QString() : QStringLiteral("Enter the cash counted in the drawer")))
        return;
    const std::optional<User>& user = AppContext::instance().auth().currentUser();
    if (!m_cashUp || !user)
        return;
    // The log entry and the document are both built from this copy before the write starts, so
    // choosing another day meanwhile affects neither.
    const CashUp cashUp = *m_cashUp;
    const QString label = cashierLabel();
    m_recording = true;
    confirmButton()->setEnabled(false);
    ActivityLogsCompanion row{.userId = user->id,
                              .action = SalesActivity::cashUp,
                              .module = SalesActivity::module,
                              .details = std::optional(CashUps::activityDetails(cashUp, label, *counted))};
    // The callback below keeps the shared document alive until the record is written, then passes
    // it to the print service.
    auto document = std::make_shared<const CashUpDocument>(
        cashUp, *counted,
        CashUpDocument::Header{AppContext::instance().settings().company().companyName, label, Clock::now(),
                               user->fullName},
        AppContext::instance().settings().receipt().paper);
    Futures::observe(
        m_database.logActivity(row), this,
        [this, document](qint64) {
            m_recording = false;
            confirmButton()->setEnabled(true);
            MessageBar::show(this, QStringLiteral("Cash up recorded"), MessageBar::Kind::Success);
            Q_EMIT recorded();
            // Printing goes on after the dialog has closed; a failure is told on the window.
            QPointer<QWidget> anchor = parentWidget();
            auto failed = [anchor](const QString& error) {
                if (anchor)
                    MessageBar::show(anchor, QStringLiteral("Error printing the cash up: ") + error,
                                     MessageBar::Kind::Error);
            };
            // A failure can come as an exception from the call itself or later through the future;
            // both end in the same message.
            try {
                // The observer hangs on the parent window, or on the application when there is
                // none, and not on the dialog, which is closed below.
                Futures::observe(
                    // On the receipt paper: its Print... proposes the receipt printer.
                    AppContext::instance().printService().printAndPreview(
                        document->jobName(), document,
                        PreviewPrinting{AppContext::instance().settings().receipt().printerName, {}}),
                    anchor ? static_cast<QObject*>(anchor.data()) : qApp, [] {}, failed);
            } catch (const std::exception& e) {
                failed(errorText(e));
            }
            accept();
        },
        [this](const QString& error) {
            // Nothing is printed and the dialog stays open with its entries, so the user can try
            // again.
            m_recording = false;
            confirmButton()->setEnabled(true);
            MessageBar::show(this, QStringLiteral("Error recording the cash up: ") + error,
                             MessageBar::Kind::Error);
        });
}
