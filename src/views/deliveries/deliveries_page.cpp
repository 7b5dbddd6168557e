/*
 * Builds one supplier delivery on screen and hands it to receiveDelivery() as a single draft. Live
 * database lists feed the line editor and the supplier and order boxes. Lines enter the model
 * either from the editor's lineAdded signal or from a chosen purchase order; the latter carry
 * toConfirm until they have gone through the editor and come back with a batch. receive() checks
 * the document step by step and stops at the first problem. A failed store leaves the document and
 * its m_attempt in place for another try, while success clears both.
 */
#include "views/deliveries/deliveries_page.h"

#include "config/app_theme.h"
#include "database/app_database.h"
#include "database/operations_stock.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "services/fiscal_service.h"
#include "services/settings_service.h"
#include "services/stock_entry.h"
#include "util/clock.h"
#include "util/formatting.h"
#include "util/futures.h"
#include "views/deliveries/delivery_line_editor.h"
#include "views/deliveries/delivery_lines_model.h"
#include "views/deliveries/drug_picker.h"
#include "views/routes.h"
#include "views/stock/form_field.h"
#include "widgets/elastic_column.h"
#include "widgets/message_bar.h"
#include "widgets/screen_scaffold.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Returns the frame without a parent, to be adopted by the layout it is added to, and hands its
// column layout back through body. The style sheet selects by object name, so the border and
// rounding stay on this frame and are not inherited by the widgets inside it.
QFrame* card(const QString& objectName, const QString& title, QVBoxLayout*& body)
{
    auto* frame = new QFrame;
    frame->setObjectName(objectName);
    frame->setStyleSheet(
        QStringLiteral("#%1 { background: palette(base); border: 1px solid %2; border-radius: 16px; }")
            .arg(objectName, QColor::fromRgb(AppTheme::border).name()));
    body = new QVBoxLayout(frame);
    body->setContentsMargins(20, 16, 20, 16);
    body->setSpacing(12);
    auto* heading = new QLabel(title, frame);
    AppTheme::setStyleProperty(heading, "textStyle", QStringLiteral("title"));
    body->addWidget(heading);
    return frame;
}

// Carries one order id from receiveNext() to the next page constructed; 0 means none is waiting. A
// second call before that page opens replaces the first id.
qint64 pendingOrder = 0;

} // namespace

// Has to run before the page is constructed: a page already open does not look at the value again.
void DeliveriesPage::receiveNext(qint64 orderId)
{
    pendingOrder = orderId;
}

// Taking the order with std::exchange leaves 0 behind, so a page opened later starts without it.
// The id then waits in m_wantedOrder, because the order list has not been read yet.
DeliveriesPage::DeliveriesPage(QWidget* parent)
    : QWidget(parent), m_wantedOrder(std::exchange(pendingOrder, 0))
{
    setObjectName(QStringLiteral("deliveriesPage"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new ScreenScaffold(Routes::deliveries, &AppContext::instance().auth(), this);
    root->addWidget(m_scaffold);

    // Needed before the two cards are built: the line editor and the table are both given this
    // model.
    m_lines = new DeliveryLinesModel(this);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(ScreenScaffold::contentPadding, ScreenScaffold::contentPadding,
                               ScreenScaffold::contentPadding, ScreenScaffold::contentPadding);
    column->setSpacing(16);
    column->addWidget(buildDocumentCard());
    column->addWidget(buildLinesCard(), 1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("deliveriesScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    m_scaffold->setContent(scroll);

    // The catalogue the line entry searches, kept current.
    drugListRows(AppContext::instance().database().watchAllDrugs())
        .listen(this, [this](const QList<DrugListRow>& rows) { m_editor->setCatalogue(rows); });

    // Each new supplier list rebuilds the box, so the choice is remembered by its id and looked up
    // again afterwards; its position may have moved.
    watchSuppliers(AppContext::instance().database()).listen(this, [this](const QList<Supplier>& suppliers) {
        m_suppliers = suppliers;
        const QVariant keep = m_supplier->currentData();
        const QSignalBlocker blocker(m_supplier);
        m_supplier->clear();
        m_supplier->addItem(Buying::noSupplier);
        // An inactive supplier is left out unless it is the one chosen now, so that a supplier
        // switched off in the middle of a document does not drop out of it.
        for (const Supplier& supplier : suppliers)
            if (supplier.isActive || supplier.id == keep)
                m_supplier->addItem(supplier.name, supplier.id);
        // findData() gives -1 for an id that is gone, and qMax turns that into row 0, the entry
        // for no supplier.
        m_supplier->setCurrentIndex(qMax(0, m_supplier->findData(keep)));
        // The two lists arrive independently. When the orders came first, onOrderChosen() found no
        // supplier to select, so the order's supplier is selected here once the list holds it.
        if (const PurchaseOrder* order = chosenOrder())
            m_supplier->setCurrentIndex(qMax(0, m_supplier->findData(order->supplier.id)));
    });
    watchOnOrder(AppContext::instance().database())
        .listen(this,
                [this](const QList<QHash<QString, qint64>>& units) { m_editor->setOnOrder(units.value(0)); });
    watchPurchaseOrders(AppContext::instance().database())
        .listen(this, [this](const QList<PurchaseOrder>& orders) {
            // Refilling this list invalidates pointers that chosenOrder() returned earlier.
            m_orders.clear();
            for (const PurchaseOrder& order : orders)
                if (order.isOpen())
                    m_orders.append(order);
            // An order that has been closed meanwhile is no longer in m_orders and so drops out of
            // the box as well.
            fillOrders();
        });

    connect(m_editor, &DeliveryLineEditor::lineAdded, this, [this](DeliveryEntry entry) {
        const QList<DeliveryEntry>& entries = m_lines->entries();
        // m_confirming is a plain row number, and lines can be removed or replaced while the
        // editor is open. The entry takes that row's place only if the row still exists, still
        // waits to be confirmed and names the same drug; otherwise it is appended below as a line
        // of its own.
        if (m_confirming >= 0 && m_confirming < entries.size() && entries[m_confirming].toConfirm &&
            entries[m_confirming].drugName == entry.drugName) {
            // The editor knows nothing of purchase orders, so the link to the order line is copied
            // from the row being replaced. Without it the units would arrive with no order line
            // named.
            entry.line.orderLineId = entries[m_confirming].line.orderLineId;
            // The row number is back to -1 before the model changes, so a later entry cannot
            // replace this row again.
            m_lines->replace(std::exchange(m_confirming, -1), entry);
            // On to the next line still to confirm.
            for (int row = 0; row < m_lines->entries().size(); ++row)
                if (m_lines->entries()[row].toConfirm) {
                    m_table->setCurrentIndex(m_lines->index(row, 0));
                    m_table->setFocus();
                    return;
                }
            return;
        }
        // A line for another drug leaves m_confirming as it is: the order's line can still be
        // confirmed by a later entry for its own drug.
        m_lines->append(entry);
        m_table->scrollToBottom();
    });
    // Activation reaches confirmLine() for whichever row it happens on; rows that are not waiting
    // to be confirmed are ignored there.
    connect(m_table, &QTableView::activated, this,
            [this](const QModelIndex& index) { confirmLine(index.row()); });
    connect(m_lines, &DeliveryLinesModel::totalsChanged, this, &DeliveriesPage::updateTotals);
    connect(m_reference, &QLineEdit::returnPressed, this,
            [this] { m_editor->picker()->searchField()->setFocus(); });
    // Ctrl+Enter receives the delivery from anywhere on the page.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        // Qt tells the Return key of the main block from the Enter key of the number pad, so each
        // needs its own shortcut.
        auto* shortcut = new QShortcut(keys, this);
        // Limits the keys to when the focus is on this page or a widget inside it, so they do not
        // act from elsewhere in the window.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &DeliveriesPage::receive);
    }
    // Sets the starting state: the text for no lines, and the receive button disabled.
    updateTotals();
    setFocusProxy(m_reference);
}

// Creates m_editor, which the constructor's subscriptions and connections use, so it must run
// before them.
QWidget* DeliveriesPage::buildDocumentCard()
{
    QVBoxLayout* body = nullptr;
    QFrame* frame = card(QStringLiteral("deliveryDocumentCard"), QStringLiteral("Supplier Document"), body);
    m_reference = new QLineEdit(frame);
    m_reference->setObjectName(QStringLiteral("deliveryReference"));
    m_reference->setPlaceholderText(QStringLiteral("Invoice or delivery note number"));
    m_reference->setMaxLength(100);
    m_referenceField = new FormField(QStringLiteral("Reference *"), m_reference, frame);
    body->addWidget(m_referenceField);
    body->addWidget(buildBuyingRow(frame));
    m_editor = new DeliveryLineEditor(m_lines, frame);
    body->addWidget(m_editor);
    return frame;
}

// Creates the supplier, order and invoice fields. The fields whose text may be refused keep a
// FormField pointer, because the message is shown through it.
QWidget* DeliveriesPage::buildBuyingRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* grid = new QVBoxLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(12);
    m_supplier = new QComboBox(row);
    m_supplier->setObjectName(QStringLiteral("deliverySupplier"));
    // Added without data, so its currentData() is an invalid QVariant, which chosenSupplier()
    // reads as no supplier.
    m_supplier->addItem(Buying::noSupplier);
    m_order = new QComboBox(row);
    m_order->setObjectName(QStringLiteral("deliveryOrder"));
    // Also without data: chosenOrder() and receive() take the invalid value to mean that the
    // delivery answers no order.
    m_order->addItem(QStringLiteral("None"));
    m_invoiceNumber = new QLineEdit(row);
    m_invoiceNumber->setObjectName(QStringLiteral("deliveryInvoiceNumber"));
    m_invoiceNumber->setPlaceholderText(QStringLiteral("If it came along"));
    m_invoiceNumber->setMaxLength(100);
    m_invoiceAmount = new QLineEdit(row);
    m_invoiceAmount->setObjectName(QStringLiteral("deliveryInvoiceAmount"));
    m_invoiceAmount->setPlaceholderText(QStringLiteral("The lines' value"));
    m_dueDate = new QLineEdit(row);
    m_dueDate->setObjectName(QStringLiteral("deliveryDueDate"));
    m_dueDate->setPlaceholderText(QStringLiteral("By the supplier's terms"));
    m_invoiceAmountField = new FormField(QStringLiteral("Invoice Amount (UGX)"), m_invoiceAmount, row);
    m_dueDateField = new FormField(QStringLiteral("Due Date"), m_dueDate, row);
    m_inputVat = new QLineEdit(row);
    m_inputVat->setObjectName(QStringLiteral("deliveryInputVat"));
    m_inputVat->setPlaceholderText(QStringLiteral("The VAT the invoice shows, if any"));
    m_inputVat->setMaxLength(20);
    m_inputVatField = new FormField(QStringLiteral("VAT on Invoice"), m_inputVat, row);
    // receive() skips this field while it is hidden, so text left in it does not reach the draft
    // once isActive() has turned false.
    const auto showInputVat = [this] {
        m_inputVatField->setVisible(AppContext::instance().fiscal().isActive());
    };
    showInputVat();
    // The signal reports changes only, hence the direct call before it. With the field as context
    // the connection ends when the field is destroyed.
    connect(&AppContext::instance().settings(), &SettingsService::changed, m_inputVatField, showInputVat);
    // The supplier and the order it answers; under them the supplier's invoice, when it came along.
    auto* parties = new QHBoxLayout;
    parties->setSpacing(12);
    parties->addWidget(new FormField(QStringLiteral("Supplier"), m_supplier, row), 1);
    parties->addWidget(new FormField(QStringLiteral("Purchase Order"), m_order, row), 1);
    auto* invoice = new QHBoxLayout;
    invoice->setSpacing(12);
    invoice->addWidget(new FormField(QStringLiteral("Invoice Number"), m_invoiceNumber, row), 1);
    invoice->addWidget(m_invoiceAmountField, 1);
    invoice->addWidget(m_dueDateField, 1);
    invoice->addWidget(m_inputVatField, 1);
    grid->addLayout(parties);
    grid->addLayout(invoice);
    connect(m_order, &QComboBox::currentIndexChanged, this, &DeliveriesPage::onOrderChosen);
    return row;
}

// Rebuilds the order box from m_orders and keeps the choice by id. An order that receiveNext()
// asked for goes ahead of the current choice until a list contains it.
void DeliveriesPage::fillOrders()
{
    const QVariant keep = m_wantedOrder != 0 ? QVariant(m_wantedOrder) : m_order->currentData();
    {
        // Without the blocker, clearing and refilling would run onOrderChosen(), which empties the
        // lines: a mere refresh of the orders would throw away batches already confirmed.
        const QSignalBlocker blocker(m_order);
        m_order->clear();
        m_order->addItem(QStringLiteral("None"));
        for (const PurchaseOrder& order : std::as_const(m_orders))
            m_order->addItem(QStringLiteral("%1 · %2 · %3")
                                 .arg(Buying::orderNumber(order.id), order.supplier.name, order.status),
                             order.id);
        // If the chosen order is no longer open the box falls back to "None". As signals are
        // blocked, the lines on screen stay.
        m_order->setCurrentIndex(qMax(0, m_order->findData(keep)));
    }
    // True once at most, when the wanted order first appears in the list. Setting m_wantedOrder to
    // 0 keeps later refreshes from filling the lines in again.
    if (m_wantedOrder != 0 && m_order->currentData() == QVariant(m_wantedOrder)) {
        m_wantedOrder = 0;
        // Called by hand because the selection above was made with signals blocked.
        onOrderChosen();
        // Opened to receive this order: confirming its lines is what comes next, by Enter on each.
        // (An order chosen here in the list keeps the focus there, to be changed by the arrows.)
        if (m_lines->rowCount() > 0)
            m_table->setFocus(Qt::OtherFocusReason);
    }
}

// An id that is not among the open orders selects "None". Choosing the order that is already
// selected changes no index, so its lines are not filled in a second time.
void DeliveriesPage::chooseOrder(qint64 orderId)
{
    m_order->setCurrentIndex(qMax(0, m_order->findData(orderId)));
}

// Replaces the lines with what the chosen order still has outstanding and selects its supplier.
// Choosing "None" leaves both lines and supplier as they are.
void DeliveriesPage::onOrderChosen()
{
    // The row number belonged to the lines shown until now and would point at an unrelated line
    // after the refill.
    m_confirming = -1;
    const PurchaseOrder* order = chosenOrder();
    if (!order)
        return;
    const qint64 id = order->id;
    m_supplier->setCurrentIndex(qMax(0, m_supplier->findData(order->supplier.id)));
    // Lines typed by hand before the order was chosen go too.
    m_lines->clear();
    for (const OrderLine& line : order->lines) {
        // A line with nothing outstanding is left out. One with 40 units outstanding becomes an
        // entry of 40, whatever was ordered originally.
        if (line.outstanding() == 0)
            continue;
        DeliveryEntry entry;
        entry.line.drugId = line.drugId;
        entry.line.quantity = line.outstanding();
        // Travels with the entry through confirmation, so the stored line can be matched to the
        // order line it fulfils.
        entry.line.orderLineId = line.id;
        entry.drugName = line.drugName;
        entry.buyingPrice = line.unitCost;
        // Batch number and expiry are still unknown. receive() refuses the delivery while a line
        // has this flag.
        entry.toConfirm = true;
        m_lines->append(entry);
    }
    if (m_lines->entries().isEmpty())
        return;
    // Makes the first line current, so that Enter in the table starts with it.
    m_table->setCurrentIndex(m_lines->index(0, 0));
    MessageBar::show(
        this,
        QStringLiteral("%1 lines of %2 filled in: confirm each one's batch and units (Enter on the line), "
                       "remove what did not come")
            .arg(m_lines->entries().size())
            .arg(Buying::orderNumber(id)),
        MessageBar::Kind::Default);
}

// Loads a waiting line into the editor and remembers its row; the lineAdded handler does the
// replacing. The row itself is unchanged until then. The bounds are checked because callers
// outside the page may pass any number.
void DeliveriesPage::confirmLine(int row)
{
    if (row < 0 || row >= m_lines->entries().size() || !m_lines->entries()[row].toConfirm)
        return;
    if (!m_editor->confirm(m_lines->entries()[row])) {
        MessageBar::show(this,
                         QStringLiteral("%1 is no longer in the catalogue: remove the line")
                             .arg(m_lines->entries()[row].drugName),
                         MessageBar::Kind::Warning);
        return;
    }
    // Set only after the editor has accepted the line. If the drug was not found, an earlier
    // confirmation keeps its row.
    m_confirming = row;
}

// The result points into m_orders and is valid until the next order list arrives, so use it at
// once and do not store it. Null stands for "None".
const PurchaseOrder* DeliveriesPage::chosenOrder() const
{
    const QVariant id = m_order->currentData();
    for (const PurchaseOrder& order : m_orders)
        if (id.isValid() && order.id == id.toLongLong())
            return &order;
    return nullptr;
}

// Returns a copy, unlike chosenOrder(), so the result outlives a refresh of m_suppliers.
std::optional<Supplier> DeliveriesPage::chosenSupplier() const
{
    const QVariant id = m_supplier->currentData();
    for (const Supplier& supplier : m_suppliers)
        if (id.isValid() && supplier.id == id.toLongLong())
            return supplier;
    return std::nullopt;
}

// The two optionals answer different questions. An empty outer one means a field could not be read
// and the caller must stop; a filled outer one around an empty inner one means there is no
// invoice, which is a valid delivery.
std::optional<std::optional<InvoiceEntry>> DeliveriesPage::invoiceEntry()
{
    m_invoiceAmountField->setMessage({});
    m_dueDateField->setMessage({});
    const QString number = m_invoiceNumber->text().trimmed();
    // The invoice number decides whether there is an invoice at all. Without it, an amount or due
    // date that was typed is neither read nor checked.
    if (number.isEmpty())
        return std::optional<InvoiceEntry>();
    // Starts with the value of the lines as the amount and today as the invoice date; a typed
    // amount replaces the first, while the date has no field of its own.
    InvoiceEntry invoice{number, m_lines->value(), Clock::today(), {}};
    if (!m_invoiceAmount->text().trimmed().isEmpty()) {
        const StockEntry::Reading<double> amount = StockEntry::readPrice(m_invoiceAmount->text());
        if (const QString* message = std::get_if<QString>(&amount)) {
            m_invoiceAmountField->setMessage(*message);
            // Stops at the first unreadable field, so a bad due date is reported only after the
            // amount has been corrected.
            return std::nullopt;
        }
        invoice.amount = std::get<double>(amount);
    }
    const std::optional<Supplier> supplier = chosenSupplier();
    if (m_dueDate->text().trimmed().isEmpty()) {
        // Counts from the invoice date by the supplier's terms, or by the default of the Supplier
        // type when none is chosen. With terms of 30 days, an invoice of 1 March falls due on 31
        // March.
        invoice.dueDate =
            invoice.invoiceDate.addDays(supplier ? supplier->paymentTermsDays : Supplier{}.paymentTermsDays);
    } else {
        const StockEntry::Reading<QDate> due = StockEntry::readDay(m_dueDate->text());
        if (const QString* message = std::get_if<QString>(&due)) {
            m_dueDateField->setMessage(*message);
            return std::nullopt;
        }
        invoice.dueDate = std::get<QDate>(due);
    }
    return std::optional(invoice);
}

// Empties the page for the next document, both from the Clear button and after a successful store.
// The chosen supplier stays.
void DeliveriesPage::clearDocument()
{
    // The next document must not share the attempt of this one, so receive() makes a new one for
    // it.
    m_attempt.reset();
    m_lines->clear();
    m_reference->clear();
    m_invoiceNumber->clear();
    m_invoiceAmount->clear();
    m_dueDate->clear();
    m_inputVat->clear();
    {
        // The order is reset silently, without passing through onOrderChosen(); the lines and
        // m_confirming are cleared here directly.
        const QSignalBlocker blocker(m_order);
        m_order->setCurrentIndex(0);
    }
    m_confirming = -1;
    m_editor->reset();
    // Has to follow m_editor->reset(), which moves the focus to the drug search.
    m_reference->setFocus();
}

QWidget* DeliveriesPage::buildLinesCard()
{
    QVBoxLayout* body = nullptr;
    QFrame* frame = card(QStringLiteral("deliveryLinesCard"), QStringLiteral("Lines"), body);
    m_table = new QTableView(frame);
    m_table->setObjectName(QStringLiteral("deliveryLinesTable"));
    m_table->setAccessibleName(QStringLiteral("Delivery lines"));
    m_table->setModel(m_lines);
    AppTheme::setupTable(m_table);
    // No key or click opens an editor in a cell: a line is changed by taking it through the line
    // editor, where it is checked.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setMinimumHeight(180);
    // Dates, quantities and prices are short: they keep their full width, the name takes the rest.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ElasticColumn::apply(m_table, DeliveryLinesModel::Drug, 200);
    // Lets eventFilter() see the table's key presses, for Delete.
    m_table->installEventFilter(this);
    body->addWidget(m_table, 1);

    auto* footer = new QHBoxLayout;
    m_totals = new QLabel(frame);
    m_totals->setObjectName(QStringLiteral("deliveryTotals"));
    m_totals->setFont(AppTheme::font(14, 600));
    footer->addWidget(m_totals, 1);
    auto* remove = new QPushButton(QStringLiteral("Remove Line"), frame);
    remove->setObjectName(QStringLiteral("removeLineButton"));
    remove->setAccessibleName(QStringLiteral("Remove Line"));
    remove->setToolTip(QStringLiteral("Removes the selected line (Delete)"));
    remove->setProperty("kind", QStringLiteral("text"));
    remove->setAutoDefault(false);
    m_clear = new QPushButton(QStringLiteral("Clear"), frame);
    m_clear->setObjectName(QStringLiteral("clearDeliveryButton"));
    m_clear->setAccessibleName(QStringLiteral("Clear"));
    m_clear->setProperty("kind", QStringLiteral("text"));
    m_clear->setAutoDefault(false);
    m_receive = new QPushButton(AppTheme::icon(QStringLiteral("local_shipping"), Qt::white, 18),
                                QStringLiteral("Receive Delivery"), frame);
    m_receive->setObjectName(QStringLiteral("receiveDeliveryButton"));
    m_receive->setAccessibleName(QStringLiteral("Receive Delivery"));
    m_receive->setToolTip(QStringLiteral("Stores every line in one step (Ctrl+Enter)"));
    m_receive->setAutoDefault(false);
    footer->addWidget(remove);
    footer->addWidget(m_clear);
    footer->addWidget(m_receive);
    body->addLayout(footer);

    connect(remove, &QPushButton::clicked, this, &DeliveriesPage::removeCurrentLine);
    connect(m_clear, &QPushButton::clicked, this, &DeliveriesPage::clearDocument);
    connect(m_receive, &QPushButton::clicked, this, &DeliveriesPage::receive);
    return frame;
}

QString DeliveriesPage::inputVatMessage() const
{
    return m_inputVatField->message();
}

QString DeliveriesPage::referenceMessage() const
{
    return m_referenceField->message();
}

QString DeliveriesPage::totalsText() const
{
    return m_totals->text();
}

// Runs on every change of the totals and whenever m_receiving changes without one. One line reads
// "1 line", two read "2 lines".
void DeliveriesPage::updateTotals()
{
    const qsizetype lines = m_lines->entries().size();
    m_totals->setText(lines == 0
                          ? QStringLiteral("No lines yet")
                          : QStringLiteral("%1 %2 · %3 units · %4")
                                .arg(lines)
                                .arg(lines == 1 ? QStringLiteral("line") : QStringLiteral("lines"))
                                .arg(Fmt::grouped(double(m_lines->units())), Fmt::money(m_lines->value())));
    // Enabled by the presence of lines alone; lines still to confirm do not disable it, as
    // receive() explains those in a message.
    m_receive->setEnabled(lines > 0 && !m_receiving);
    // Kept off while a store is running, so the document cannot be emptied before its answer
    // arrives. With no lines it stays on, since the other fields may hold text.
    m_clear->setEnabled(!m_receiving);
}

bool DeliveriesPage::eventFilter(QObject* watched, QEvent* event)
{
    // Acts on Delete only when the table itself gets the key, so Delete in a text field still
    // edits the text. Returning true keeps the table from handling it too.
    if (watched == m_table && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        removeCurrentLine();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DeliveriesPage::removeCurrentLine()
{
    const QModelIndex current = m_table->currentIndex();
    // With no current row there is nothing to remove.
    if (current.isValid())
        m_lines->removeLine(current.row());
}

// Checks the reference, the VAT, the presence of lines, unconfirmed lines and then the invoice,
// and returns at the first failure with nothing stored. After that it builds the draft and stores
// it asynchronously.
void DeliveriesPage::receive()
{
    // The disabled button does not stop the keyboard shortcut, so a second run is refused here.
    if (m_receiving)
        return;
    if (const auto message = StockEntry::checkReference(m_reference->text())) {
        m_referenceField->setMessage(message->text);
        m_reference->setFocus();
        return;
    }
    m_referenceField->setMessage({});
    double inputVat = 0;
    if (!m_inputVatField->isHidden() && !m_inputVat->text().trimmed().isEmpty()) {
        bool ok = false;
        // Commas are taken as thousands separators: "18,000" becomes 18000. An empty field never
        // gets here and counts as 0.
        inputVat = QString(m_inputVat->text()).remove(QLatin1Char(',')).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(inputVat) || inputVat < 0) {
            m_inputVatField->setMessage(QStringLiteral("Enter the VAT the invoice shows, or leave it empty"));
            m_inputVat->setFocus();
            return;
        }
    }
    m_inputVatField->setMessage({});
    if (m_lines->entries().isEmpty()) {
        MessageBar::show(this, QStringLiteral("Add at least one line to the delivery"),
                         MessageBar::Kind::Warning);
        return;
    }
    // Lines filled in from an order have no batch until they are confirmed, so a single one holds
    // back the whole delivery.
    if (const int pending = m_lines->toConfirm(); pending > 0) {
        MessageBar::show(
            this,
            QStringLiteral("Confirm the %1 order %2 still to confirm (Enter on a line), or remove what did "
                           "not come (Delete)")
                .arg(pending)
                .arg(pending == 1 ? QStringLiteral("line") : QStringLiteral("lines")),
            MessageBar::Kind::Warning);
        return;
    }
    const std::optional<std::optional<InvoiceEntry>> invoice = invoiceEntry();
    const std::optional<User>& user = AppContext::instance().auth().currentUser();
    // An empty outer optional means invoiceEntry() has already put its message at the field.
    if (!user || !invoice)
        return;
    const std::optional<Supplier> supplier = chosenSupplier();
    const QVariant order = m_order->currentData();
    const DeliveryDraft draft{m_reference->text(),
                              m_lines->lines(),
                              supplier ? std::optional(supplier->id) : std::nullopt,
                              order.isValid() ? std::optional(order.toLongLong()) : std::nullopt,
                              *invoice,
                              inputVat,
                              AppContext::instance().settings().system().priceRoundingStep};
    // Set before updateTotals(), which reads it to disable both buttons.
    m_receiving = true;
    updateTotals();
    // Created at the first try of a document and reused after an error, so each retry hands the
    // same object to receiveDelivery().
    if (!m_attempt)
        m_attempt = std::make_shared<Ops::TrailEnd>();
    Futures::observe(
        receiveDelivery(AppContext::instance().database(), draft, user->id, m_attempt), this,
        [this, reference = draft.reference](const DeliveryReceipt& receipt) {
            // Must be false before clearDocument(), because an updateTotals() run by the change of
            // lines reads it to enable the buttons again.
            m_receiving = false;
            MessageBar::show(
                this,
                QStringLiteral("Delivery %1 received: %2 %3, %4 units")
                    .arg(reference)
                    .arg(receipt.batchIds.size())
                    .arg(receipt.batchIds.size() == 1 ? QStringLiteral("line") : QStringLiteral("lines"))
                    .arg(Fmt::grouped(double(receipt.units))),
                MessageBar::Kind::Success);
            clearDocument();
        },
        [this](const QString& error) {
            // Lines, fields and m_attempt are left untouched, so the user can press Receive again
            // without retyping.
            m_receiving = false;
            updateTotals();
            MessageBar::show(this, QStringLiteral("Error receiving delivery: ") + error,
                             MessageBar::Kind::Error);
        });
}
