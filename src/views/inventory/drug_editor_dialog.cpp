#include "views/inventory/drug_editor_dialog.h"

#include "config/app_theme.h"
#include "database/app_database.h"
#include "database/operations_dispensing.h"
#include "database/operations_stock.h"
#include "database/operations_tax.h"
#include "database/pack_levels.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "services/settings_service.h"
#include "util/formatting.h"
#include "util/futures.h"
#include "views/inventory/record_form_widget.h"
#include "views/stock/stock_card_dialog.h"
#include "widgets/message_bar.h"

#include <QCompleter>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStringListModel>
#include <QVBoxLayout>

DrugEditorDialog::DrugEditorDialog(std::optional<Drug> drug, QWidget* parent)
    : QDialog(parent), m_drug(std::move(drug))
{
    setObjectName(QStringLiteral("drugEditorDialog"));
    const QString title = isEditing() ? QStringLiteral("Edit Drug") : QStringLiteral("Add New Drug");
    setWindowTitle(title);
    setModal(true);
    setFixedWidth(dialogWidth);

    const DrugForm start = isEditing() ? DrugForm::of(*m_drug) : DrugForm::forAdd();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 20, 0, 16);
    layout->setSpacing(12);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setContentsMargins(24, 0, 24, 0);
    AppTheme::setStyleProperty(heading, "textStyle", QStringLiteral("title"));
    layout->addWidget(heading);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("drugFormScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, #drugForm { background: palette(base); }"));
    m_form = new RecordFormWidget(start);
    m_form->setObjectName(QStringLiteral("drugForm"));
    m_scroll->setWidget(m_form);
    layout->addWidget(m_scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(24, 0, 24, 0);
    if (isEditing()) {
        m_stockCard =
            new QPushButton(AppTheme::icon(QStringLiteral("history"), QColor::fromRgb(AppTheme::primary), 18),
                            QStringLiteral("Stock Card"), this);
        m_stockCard->setObjectName(QStringLiteral("stockCardButton"));
        m_stockCard->setAccessibleName(QStringLiteral("Stock Card"));
        m_stockCard->setProperty("kind", QStringLiteral("text"));
        m_stockCard->setAutoDefault(false);
        connect(m_stockCard, &QPushButton::clicked, this,
                [this] { StockCardDialog::open(m_drug->id, this); });
        buttons->addWidget(m_stockCard);
    }
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("kind", QStringLiteral("text"));
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    cancel->setAutoDefault(false);
    const QString saveText = isEditing() ? QStringLiteral("Update") : QStringLiteral("Add Drug");
    m_save = new QPushButton(saveText, this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setAccessibleName(saveText);
    m_save->setAutoDefault(false);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &DrugEditorDialog::save);

    m_openedQuantity = start.text(Drug::Column::quantity);

    // A pack price with a markup follows the selling price as it is typed.
    for (int number = 1; number <= PackLevels::maxPacks; ++number) {
        const int pack = int(Drug::Column::pack1Name) + (number - 1) * PackLevels::fieldsPerPack;
        for (int field : {pack + 1, pack + 4})
            if (auto* edit = qobject_cast<QLineEdit*>(m_form->editor(field)))
                connect(edit, &QLineEdit::textChanged, this, &DrugEditorDialog::followPackPrices);
    }
    if (auto* price = qobject_cast<QLineEdit*>(editor(Drug::Column::sellingPrice)))
        connect(price, &QLineEdit::textChanged, this, &DrugEditorDialog::followPackPrices);
    followPackPrices();

    // The categories arrive from the live list; until then the drop-down is empty.
    AppContext::instance().database().watchAllCategories().listen(
        this, [this](const QList<DrugCategory>& categories) { fillCategories(categories); });
    // The legal class is one of the pharmacy's own list, in its order.
    Futures::observe(
        getLegalClasses(AppContext::instance().database()), this,
        [this](const QList<LegalClass>& classes) {
            QStringList names;
            for (const LegalClass& legalClass : classes)
                names << legalClass.name;
            m_form->setChoices(int(Drug::Column::legalClass), names);
        },
        [](const QString&) {}); // the drop-down then offers the drug's own class alone
    TaxQueries(AppContext::instance().database())
        .watchBook()
        .listen(this, [this](const QList<Tax::Book>& books) {
            QList<QPair<QString, QVariant>> rows;
            const Tax::Book book = books.value(0);
            for (const Tax::Category& category : book.categories())
                rows.append({category.name, category.id});
            m_form->setPickRows(int(Drug::Column::taxCategoryId), rows);
        });
    watchSuppliers(AppContext::instance().database()).listen(this, [this](const QList<Supplier>& suppliers) {
        offerSuppliers(suppliers);
    });

    // Tall forms scroll inside a dialog that fits the window.
    const QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
    const int available =
        host ? host->height() - 48 : (screen() ? screen()->availableGeometry().height() - 80 : 800);
    const int wanted = m_scroll->widget()->sizeHint().height() + 140;
    resize(dialogWidth, qMax(320, qMin(wanted, available)));
    if (QWidget* first = m_form->editor(start.fields().value(0)))
        first->setFocus();
}

QWidget* DrugEditorDialog::editor(Drug::Column field) const
{
    return m_form->editor(int(field));
}

QPushButton* DrugEditorDialog::expiryButton() const
{
    return qobject_cast<QPushButton*>(editor(Drug::Column::expiryDate));
}

void DrugEditorDialog::fillCategories(const QList<DrugCategory>& categories)
{
    QList<QPair<QString, QVariant>> rows;
    for (const DrugCategory& category : categories)
        rows.append({category.name, category.id});
    m_form->setPickRows(int(Drug::Column::categoryId), rows);
}

void DrugEditorDialog::offerSuppliers(const QList<Supplier>& suppliers)
{
    auto* field = qobject_cast<QLineEdit*>(editor(Drug::Column::supplier));
    if (!field)
        return;
    QStringList names;
    for (const Supplier& supplier : suppliers)
        if (supplier.isActive)
            names << supplier.name;
    auto* completer = field->completer();
    if (!completer) {
        completer = new QCompleter(field);
        completer->setObjectName(QStringLiteral("supplierCompleter"));
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        completer->setFilterMode(Qt::MatchContains);
        completer->setModel(new QStringListModel(completer));
        field->setCompleter(completer);
        connect(completer, qOverload<const QString&>(&QCompleter::activated), this,
                [this](const QString& name) {
                    auto* contact = qobject_cast<QLineEdit*>(editor(Drug::Column::supplierContact));
                    if (!contact || !contact->text().isEmpty())
                        return;
                    for (const Supplier& s : std::as_const(m_suppliers))
                        if (s.name == name)
                            contact->setText(s.phone.value_or(s.email.value_or(QString())));
                });
    }
    m_suppliers = suppliers;
    static_cast<QStringListModel*>(completer->model())->setStringList(names);
}

DrugForm DrugEditorDialog::entries() const
{
    return DrugForm(m_form->entries());
}

QString DrugEditorDialog::fieldMessage(Drug::Column field) const
{
    return m_form->message(int(field));
}

void DrugEditorDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter presses the focused button, and "Add Drug" / "Update" from a field (a form that does
    // not pass shows its messages). An Enter that a dialog opened over this one left unhandled
    // is not this form's.
    const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                       (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    QWidget* focus = focusWidget();
    QWidget* owner = focus;
    while (owner && !qobject_cast<QDialog*>(owner))
        owner = owner->parentWidget();
    if (enter && owner == this) {
        if (auto* button = qobject_cast<QPushButton*>(focus))
            button->click();
        else
            m_save->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DrugEditorDialog::followPackPrices()
{
    const qint64 step = AppContext::instance().settings().system().priceRoundingStep;
    const std::optional<double> basePrice =
        FormEntries::readDecimal(entries().text(Drug::Column::sellingPrice));
    for (int number = 1; number <= PackLevels::maxPacks; ++number) {
        const int pack = int(Drug::Column::pack1Name) + (number - 1) * PackLevels::fieldsPerPack;
        auto* price = qobject_cast<QLineEdit*>(m_form->editor(pack + 3));
        if (!price)
            continue;
        const DrugForm form = entries();
        const bool follows = !form.text(pack + 4).isEmpty();
        price->setReadOnly(follows);
        price->setToolTip(follows ? QStringLiteral("Follows the selling price and the markup") : QString());
        const std::optional<qint64> size = FormEntries::readInteger(form.text(pack + 1));
        const std::optional<double> markup = FormEntries::readDecimal(form.text(pack + 4));
        if (follows && basePrice && size && markup)
            price->setText(Fmt::shortestDouble(PackPrices::derived(*basePrice, *size, *markup, step)));
    }
}

void DrugEditorDialog::save()
{
    const DrugForm::Outcome outcome = entries().check();
    if (const auto* failed = std::get_if<DrugForm::FieldErrors>(&outcome)) {
        m_form->showMessages(failed->messages);
        return;
    }
    m_form->showMessages({});
    if (const auto* unpicked = std::get_if<DrugForm::Unpicked>(&outcome)) {
        MessageBar::show(this, unpicked->message.text, MessageBar::Kind::Warning);
        return;
    }
    DrugsCompanion companion = std::get<DrugsCompanion>(outcome);
    if (const QList<PackRules::Problem> problems = PackRules::problems(companion); !problems.isEmpty()) {
        QList<FormEntries::Message> messages;
        for (const PackRules::Problem& problem : problems)
            messages.append({problem.column, problem.text});
        m_form->showMessages(messages);
        m_form->editor(problems.first().column)->setFocus();
        return;
    }
    PackPrices::follow(companion, AppContext::instance().settings().system().priceRoundingStep);
    // A quantity left as it was opened is not written: a sale since then keeps its units, and only
    // a typed change becomes an adjustment.
    if (isEditing() && entries().text(Drug::Column::quantity) == m_openedQuantity)
        companion.quantity.reset();
    const std::optional<User>& user = AppContext::instance().auth().currentUser();
    const qint64 userId = user ? user->id : 0;

    AppDatabase& database = AppContext::instance().database();
    // One press, one write: a second press while the first is on its way would add the drug twice.
    m_save->setEnabled(false);
    auto onError = [this](const QString& error) {
        m_save->setEnabled(true);
        MessageBar::show(this, QStringLiteral("Error: ") + error, MessageBar::Kind::Error);
    };
    if (isEditing()) {
        Futures::observe(
            editDrug(database, companion, m_drug->id, userId), this,
            [this](bool) {
                MessageBar::show(this, QStringLiteral("Drug updated successfully"),
                                 MessageBar::Kind::Success);
                Q_EMIT drugSaved(m_drug->id);
                accept();
            },
            onError);
    } else {
        Futures::observe(
            addDrug(database, companion, userId), this,
            [this](const Drug& added) {
                MessageBar::show(this, QStringLiteral("Drug added successfully"), MessageBar::Kind::Success);
                Q_EMIT drugSaved(added.id);
                accept();
            },
            onError);
    }
}
