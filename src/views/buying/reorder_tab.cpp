#include "views/buying/reorder_tab.h"

#include "database/app_database.h"
#include "logic/buying_reads.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "util/futures.h"
#include "views/buying/buying_controls.h"
#include "views/buying/suggestion_model.h"
#include "widgets/elastic_column.h"
#include "widgets/message_bar.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The supplier of a line, chosen from the active suppliers in a drop-down.
class SupplierDelegate final : public QStyledItemDelegate {
public:
    explicit SupplierDelegate(const SuggestionModel* model, QObject* parent)
        : QStyledItemDelegate(parent), m_model(model)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(parent);
        box->setAccessibleName(QStringLiteral("Supplier"));
        box->addItem(Buying::noSupplier);
        for (const Supplier& s : m_model->suppliers())
            if (s.isActive)
                box->addItem(s.name, s.id);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        box->setCurrentIndex(qMax(0, box->findData(index.data(SuggestionModel::SupplierIdRole))));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QComboBox*>(editor)->currentData(),
                       SuggestionModel::SupplierIdRole);
    }

private:
    const SuggestionModel* m_model;
};

} // namespace

ReorderTab::ReorderTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("reorderTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 16, 0, 0);
    layout->setSpacing(12);

    m_window =
        BuyingControls::comboBox(QStringLiteral("Consumption over"), QStringLiteral("windowField"), this);
    for (const int months : {1, 2, 3, 6, 12})
        m_window->addItem(
            QStringLiteral("Consumption over %1 %2").arg(months).arg(months == 1 ? "month" : "months"),
            months);
    m_window->setCurrentIndex(m_window->findData(ReorderRules::defaultWindowMonths));
    m_target =
        BuyingControls::comboBox(QStringLiteral("Months to cover"), QStringLiteral("targetField"), this);
    for (const int months : {1, 2, 3, 4, 6})
        m_target->addItem(QStringLiteral("Cover %1 %2").arg(months).arg(months == 1 ? "month" : "months"),
                          months);
    m_target->setCurrentIndex(m_target->findData(ReorderRules::defaultTargetMonths));
    m_reset =
        BuyingControls::button(QStringLiteral("Reset Changes"), QStringLiteral("resetSuggestionsButton"),
                               QStringLiteral("text"), {}, this);
    m_create = BuyingControls::button(QStringLiteral("Create Orders"), QStringLiteral("createOrdersButton"),
                                      {}, QStringLiteral("add_shopping_cart"), this);
    m_create->setToolTip(QStringLiteral("One draft order per supplier from the lines kept (Ctrl+Enter)"));
    layout->addWidget(BuyingControls::row({m_window, m_target, m_create, m_reset}, this));

    m_totals = BuyingControls::note(QStringLiteral("suggestionTotals"), this);
    layout->addWidget(m_totals);
    m_model = new SuggestionModel(this);
    m_table = BuyingControls::table(m_model, QStringLiteral("suggestionsTable"),
                                    QStringLiteral("Reorder suggestions"), this);
    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    m_table->setItemDelegateForColumn(SuggestionModel::Supplier, new SupplierDelegate(m_model, m_table));
    m_table->horizontalHeader()->setStretchLastSection(false);
    ElasticColumn::apply(m_table, SuggestionModel::Drug, 220);
    layout->addWidget(m_table, 1);

    connect(m_window, &QComboBox::currentIndexChanged, this, &ReorderTab::subscribe);
    connect(m_target, &QComboBox::currentIndexChanged, this, &ReorderTab::subscribe);
    connect(m_model, &SuggestionModel::totalsChanged, this,
            [this] { m_totals->setText(m_model->totalsText()); });
    connect(m_reset, &QPushButton::clicked, m_model, &SuggestionModel::reset);
    connect(m_create, &QPushButton::clicked, this, &ReorderTab::createOrders);
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &ReorderTab::createOrders);
    }
    watchSuppliers(AppContext::instance().database()).listen(this, [this](const QList<Supplier>& s) {
        m_model->setSuppliers(s);
    });
    m_totals->setText(QStringLiteral("Weighing consumption, stock and orders…"));
    subscribe();
}

ReorderRules::Settings ReorderTab::settings() const
{
    return {m_window->currentData().toInt(), m_target->currentData().toInt()};
}

QString ReorderTab::totalsText() const
{
    return m_totals->text();
}

void ReorderTab::subscribe()
{
    delete m_subscription;
    const ReorderRules::Settings chosen = settings();
    m_subscription =
        BuyingReads(AppContext::instance().database())
            .watchSuggestions(chosen)
            .listen(
                this,
                [this, chosen](const QList<ReorderRules::Suggestion>& suggestions) {
                    m_model->setSuggestions(suggestions, chosen.targetMonths);
                    m_create->setEnabled(!suggestions.isEmpty());
                    m_delivered = true;
                    Q_EMIT delivered();
                },
                [this](const QString& error) {
                    m_totals->setText(QStringLiteral("The suggestions could not be read: ") + error);
                });
}

void ReorderTab::createOrders()
{
    if (m_creating)
        return;
    QStringList unassigned;
    const QList<OrderDraft> drafts = m_model->drafts(&unassigned);
    if (!unassigned.isEmpty()) {
        MessageBar::show(this,
                         QStringLiteral("Choose a supplier for %1, or untick it")
                             .arg(unassigned.join(QStringLiteral(", "))),
                         MessageBar::Kind::Warning);
        return;
    }
    if (drafts.isEmpty()) {
        MessageBar::show(this, QStringLiteral("Keep at least one line with units to order"),
                         MessageBar::Kind::Warning);
        return;
    }
    const std::optional<User>& user = AppContext::instance().auth().currentUser();
    if (!user)
        return;
    m_creating = true;
    m_create->setEnabled(false);
    Futures::observe(
        ::createOrders(AppContext::instance().database(), drafts, user->id), this,
        [this](const QList<qint64>& ids) {
            m_creating = false;
            m_model->reset();
            QStringList numbers;
            for (const qint64 id : ids)
                numbers << Buying::orderNumber(id);
            MessageBar::show(this,
                             QStringLiteral("%1 draft %2 made: %3")
                                 .arg(ids.size())
                                 .arg(ids.size() == 1 ? QStringLiteral("order") : QStringLiteral("orders"),
                                      numbers.join(QStringLiteral(", "))),
                             MessageBar::Kind::Success);
            Q_EMIT ordersCreated(ids);
        },
        [this](const QString& error) {
            m_creating = false;
            m_create->setEnabled(true);
            MessageBar::show(this, QStringLiteral("Error creating orders: ") + error,
                             MessageBar::Kind::Error);
        });
}
