#include "views/deliveries/deliveries_page.h"

#include "config/app_theme.h"
#include "database/app_database.h"
#include "database/operations_stock.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "services/settings_service.h"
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

namespace {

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

} // namespace

DeliveriesPage::DeliveriesPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("deliveriesPage"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_scaffold = new ScreenScaffold(Routes::deliveries, &AppContext::instance().auth(), this);
    root->addWidget(m_scaffold);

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

    connect(m_editor, &DeliveryLineEditor::lineAdded, this, [this](const DeliveryEntry& entry) {
        m_lines->append(entry);
        m_table->scrollToBottom();
    });
    connect(m_lines, &DeliveryLinesModel::totalsChanged, this, &DeliveriesPage::updateTotals);
    connect(m_reference, &QLineEdit::returnPressed, this,
            [this] { m_editor->picker()->searchField()->setFocus(); });
    // Ctrl+Enter receives the delivery from anywhere on the page.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &DeliveriesPage::receive);
    }
    updateTotals();
    setFocusProxy(m_reference);
}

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
    m_editor = new DeliveryLineEditor(m_lines, frame);
    body->addWidget(m_editor);
    return frame;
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
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setMinimumHeight(180);
    // Dates, quantities and prices are short: they keep their full width, the name takes the rest.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ElasticColumn::apply(m_table, DeliveryLinesModel::Drug, 200);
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
    connect(m_clear, &QPushButton::clicked, this, [this] {
        m_lines->clear();
        m_reference->clear();
        m_editor->reset();
        m_reference->setFocus();
    });
    connect(m_receive, &QPushButton::clicked, this, &DeliveriesPage::receive);
    return frame;
}

QString DeliveriesPage::referenceMessage() const
{
    return m_referenceField->message();
}

QString DeliveriesPage::totalsText() const
{
    return m_totals->text();
}

void DeliveriesPage::updateTotals()
{
    const qsizetype lines = m_lines->entries().size();
    m_totals->setText(lines == 0
                          ? QStringLiteral("No lines yet")
                          : QStringLiteral("%1 %2 · %3 units · %4")
                                .arg(lines)
                                .arg(lines == 1 ? QStringLiteral("line") : QStringLiteral("lines"))
                                .arg(Fmt::grouped(double(m_lines->units())), Fmt::money(m_lines->value())));
    m_receive->setEnabled(lines > 0 && !m_receiving);
    m_clear->setEnabled(!m_receiving);
}

bool DeliveriesPage::eventFilter(QObject* watched, QEvent* event)
{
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
    if (current.isValid())
        m_lines->removeLine(current.row());
}

void DeliveriesPage::receive()
{
    if (m_receiving)
        return;
    if (const auto message = StockEntry::checkReference(m_reference->text())) {
        m_referenceField->setMessage(message->text);
        m_reference->setFocus();
        return;
    }
    m_referenceField->setMessage({});
    if (m_lines->entries().isEmpty()) {
        MessageBar::show(this, QStringLiteral("Add at least one line to the delivery"),
                         MessageBar::Kind::Warning);
        return;
    }
    const std::optional<User>& user = AppContext::instance().auth().currentUser();
    if (!user)
        return;
    const DeliveryDraft draft{m_reference->text(), m_lines->lines(),
                              AppContext::instance().settings().system().priceRoundingStep};
    m_receiving = true;
    updateTotals();
    Futures::observe(
        receiveDelivery(AppContext::instance().database(), draft, user->id), this,
        [this, reference = draft.reference](const DeliveryReceipt& receipt) {
            m_receiving = false;
            MessageBar::show(
                this,
                QStringLiteral("Delivery %1 received: %2 %3, %4 units")
                    .arg(reference)
                    .arg(receipt.batchIds.size())
                    .arg(receipt.batchIds.size() == 1 ? QStringLiteral("line") : QStringLiteral("lines"))
                    .arg(Fmt::grouped(double(receipt.units))),
                MessageBar::Kind::Success);
            m_lines->clear();
            m_reference->clear();
            m_editor->reset();
            m_reference->setFocus();
        },
        [this](const QString& error) {
            m_receiving = false;
            updateTotals();
            MessageBar::show(this, QStringLiteral("Error receiving delivery: ") + error,
                             MessageBar::Kind::Error);
        });
}
