#include "views/inventory/drug_editor_dialog.h"

#include "config/app_theme.h"
#include "database/app_database.h"
#include "database/operations_stock.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "util/clock.h"
#include "util/formatting.h"
#include "util/futures.h"
#include "views/inventory/expiry_date_picker.h"
#include "views/stock/stock_card_dialog.h"
#include "widgets/message_bar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString expiryFieldStyle =
    QStringLiteral("QPushButton#expiryField { background: palette(base); color: %1; border: 1px solid "
                   "#BDBDBD; border-radius: 10px; "
                   "padding: 9px 12px; text-align: left; font-weight: 400; }"
                   "QPushButton#expiryField:hover { border-color: %2; background: palette(base); }"
                   "QPushButton#expiryField:focus { border: 2px solid %3; padding: 8px 11px; }");

} // namespace

DrugEditorDialog::DrugEditorDialog(std::optional<Drug> drug, QWidget* parent)
    : QDialog(parent), m_drug(std::move(drug))
{
    setObjectName(QStringLiteral("drugEditorDialog"));
    const QString title = isEditing() ? QStringLiteral("Edit Drug") : QStringLiteral("Add New Drug");
    setWindowTitle(title);
    setModal(true);
    setFixedWidth(dialogWidth);

    const DrugForm start = isEditing() ? DrugForm::fromDrug(*m_drug) : DrugForm::forAdd();
    m_expiryDate = start.expiryDate;
    m_categoryId = start.categoryId;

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
    m_scroll->setWidget(buildForm());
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

    // Fill the entries from the starting values.
    m_name->setText(start.name);
    m_genericName->setText(start.genericName);
    m_batchNumber->setText(start.batchNumber);
    m_quantity->setText(start.quantity);
    m_openedQuantity = start.quantity;
    m_reorderLevel->setText(start.reorderLevel);
    m_buyingPrice->setText(start.buyingPrice);
    m_sellingPrice->setText(start.sellingPrice);
    m_supplier->setText(start.supplier);
    m_supplierContact->setText(start.supplierContact);
    m_barcode->setText(start.barcode);
    // A stored unit outside the five choices stays selectable, so saving untouched keeps it.
    if (!DrugForm::units().contains(start.unit))
        m_unit->addItem(start.unit);
    m_unit->setCurrentText(start.unit);
    setExpiryDate(m_expiryDate.value_or(QDateTime()));

    // The categories arrive from the live list; until then the drop-down is empty.
    AppContext::instance().database().watchAllCategories().listen(
        this, [this](const QList<DrugCategory>& categories) { fillCategories(categories); });

    // Tall forms scroll inside a dialog that fits the window.
    const QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
    const int available =
        host ? host->height() - 48 : (screen() ? screen()->availableGeometry().height() - 80 : 800);
    const int wanted = m_scroll->widget()->sizeHint().height() + 140;
    resize(dialogWidth, qMax(320, qMin(wanted, available)));
    m_name->setFocus();
}

QLineEdit* DrugEditorDialog::lineEdit(const QString& objectName, const QString& placeholder)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setPlaceholderText(placeholder);
    return edit;
}

QWidget* DrugEditorDialog::fieldGroup(const QString& label, QWidget* field,
                                      std::optional<DrugForm::Field> checked)
{
    auto* group = new QWidget;
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* caption = new QLabel(label, group);
    caption->setFont(AppTheme::font(13, 500));
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textSecondary).name()));
    caption->setBuddy(field);
    field->setAccessibleName(label);
    column->addWidget(caption);
    column->addWidget(field);
    if (checked) {
        auto* message = new QLabel(group);
        message->setObjectName(QStringLiteral("fieldMessage"));
        AppTheme::setStyleProperty(message, "textStyle", QStringLiteral("error"));
        message->setWordWrap(true);
        message->hide();
        column->addWidget(message);
        m_messages.insert(int(*checked), message);
        m_checkedFields.insert(int(*checked), field);
    }
    column->addStretch(1);
    return group;
}

QWidget* DrugEditorDialog::buildForm()
{
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("drugForm"));
    auto* rows = new QVBoxLayout(form);
    rows->setContentsMargins(24, 8, 24, 8);
    rows->setSpacing(16);
    auto addRow = [&](std::initializer_list<std::pair<QWidget*, int>> groups) {
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        for (const auto& [group, stretch] : groups)
            row->addWidget(group, stretch, Qt::AlignTop);
        rows->addLayout(row);
    };

    m_name = lineEdit(QStringLiteral("drugNameField"), QString());
    m_genericName = lineEdit(QStringLiteral("genericNameField"), QString());
    addRow({{fieldGroup(QStringLiteral("Drug Name *"), m_name, DrugForm::Field::Name), 1},
            {fieldGroup(QStringLiteral("Generic Name"), m_genericName), 1}});

    m_category = new QComboBox;
    m_category->setObjectName(QStringLiteral("categoryField"));
    m_category->setPlaceholderText(QStringLiteral("Select category"));
    connect(m_category, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_category->itemData(index);
        m_categoryId = id.isValid() ? std::optional(id.toLongLong()) : std::nullopt;
    });
    m_batchNumber = lineEdit(QStringLiteral("batchNumberField"), QString());
    addRow({{fieldGroup(QStringLiteral("Category *"), m_category, DrugForm::Field::Category), 1},
            {fieldGroup(QStringLiteral("Batch Number *"), m_batchNumber, DrugForm::Field::BatchNumber), 1}});

    // Whole numbers: only the digits can be typed.
    const QRegularExpression digits(DrugForm::wholeNumberPattern());
    m_quantity = lineEdit(QStringLiteral("quantityField"), QString());
    m_quantity->setValidator(new QRegularExpressionValidator(digits, m_quantity));
    m_quantity->setInputMethodHints(Qt::ImhDigitsOnly);
    m_unit = new QComboBox;
    m_unit->setObjectName(QStringLiteral("unitField"));
    m_unit->addItems(DrugForm::units());
    m_reorderLevel = lineEdit(QStringLiteral("reorderLevelField"), QString());
    m_reorderLevel->setValidator(new QRegularExpressionValidator(digits, m_reorderLevel));
    m_reorderLevel->setInputMethodHints(Qt::ImhDigitsOnly);
    addRow({{fieldGroup(QStringLiteral("Quantity *"), m_quantity, DrugForm::Field::Quantity), 1},
            {fieldGroup(QStringLiteral("Unit"), m_unit), 1},
            {fieldGroup(QStringLiteral("Reorder Level"), m_reorderLevel, DrugForm::Field::ReorderLevel), 1}});

    // Prices take any characters; what cannot be read as a number is named at its field.
    m_buyingPrice = lineEdit(QStringLiteral("buyingPriceField"), QString());
    m_buyingPrice->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_sellingPrice = lineEdit(QStringLiteral("sellingPriceField"), QString());
    m_sellingPrice->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    addRow(
        {{fieldGroup(QStringLiteral("Buying Price (UGX) *"), m_buyingPrice, DrugForm::Field::BuyingPrice), 1},
         {fieldGroup(QStringLiteral("Selling Price (UGX) *"), m_sellingPrice, DrugForm::Field::SellingPrice),
          1}});

    m_expiry = new QPushButton;
    m_expiry->setObjectName(QStringLiteral("expiryField"));
    m_expiry->setAutoDefault(false);
    m_expiry->setCursor(Qt::PointingHandCursor);
    m_expiry->setIcon(
        AppTheme::icon(QStringLiteral("calendar_today"), QColor::fromRgb(AppTheme::textSecondary), 18));
    m_expiry->setLayoutDirection(Qt::RightToLeft); // icon at the right end, like a field's trailing icon
    connect(m_expiry, &QPushButton::clicked, this, &DrugEditorDialog::openDatePicker);
    m_barcode = lineEdit(QStringLiteral("barcodeField"), QString());
    addRow({{fieldGroup(QStringLiteral("Expiry Date *"), m_expiry), 1},
            {fieldGroup(QStringLiteral("Barcode"), m_barcode), 1}});

    m_supplier = lineEdit(QStringLiteral("supplierField"), QString());
    m_supplierContact = lineEdit(QStringLiteral("supplierContactField"), QString());
    addRow({{fieldGroup(QStringLiteral("Supplier *"), m_supplier, DrugForm::Field::Supplier), 1},
            {fieldGroup(QStringLiteral("Supplier Contact"), m_supplierContact), 1}});
    rows->addStretch(1);
    return form;
}

void DrugEditorDialog::fillCategories(const QList<DrugCategory>& categories)
{
    m_category->clear();
    for (const DrugCategory& category : categories)
        m_category->addItem(category.name, category.id);
    m_category->setCurrentIndex(m_categoryId ? m_category->findData(*m_categoryId) : -1);
}

void DrugEditorDialog::setExpiryDate(const QDateTime& day)
{
    const bool chosen = day.isValid();
    m_expiry->setText(chosen ? Fmt::shownDate(day) : QStringLiteral("Select date"));
    // The button is named by its caption; its text is the value, which a screen reader would
    // otherwise never announce.
    m_expiry->setAccessibleDescription(m_expiry->text());
    m_expiry->setStyleSheet(expiryFieldStyle.arg(
        QColor::fromRgb(chosen ? AppTheme::textPrimary : AppTheme::textHint).name(),
        QColor::fromRgb(AppTheme::textSecondary).name(), QColor::fromRgb(AppTheme::primary).name()));
}

void DrugEditorDialog::openDatePicker()
{
    const QDate initial =
        m_expiryDate ? m_expiryDate->date() : Clock::today().addDays(ExpiryDatePicker::defaultDaysAhead);
    auto* picker = new ExpiryDatePicker(initial, this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker, &ExpiryDatePicker::dateChosen, this, [this](const QDate& day) {
        m_expiryDate = Clock::startOfDay(day);
        setExpiryDate(*m_expiryDate);
    });
    // Back where the picker was opened, so that typing and Tab go on in the form.
    connect(picker, &QDialog::finished, this, [this] { m_expiry->setFocus(Qt::OtherFocusReason); });
    picker->open();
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

DrugForm DrugEditorDialog::entries() const
{
    DrugForm form;
    form.name = m_name->text();
    form.genericName = m_genericName->text();
    form.batchNumber = m_batchNumber->text();
    form.quantity = m_quantity->text();
    form.unit = m_unit->currentText().isEmpty() ? DrugForm::defaultUnit : m_unit->currentText();
    form.reorderLevel = m_reorderLevel->text();
    form.buyingPrice = m_buyingPrice->text();
    form.sellingPrice = m_sellingPrice->text();
    form.supplier = m_supplier->text();
    form.supplierContact = m_supplierContact->text();
    form.barcode = m_barcode->text();
    form.expiryDate = m_expiryDate;
    form.categoryId = m_categoryId;
    return form;
}

QString DrugEditorDialog::fieldMessage(DrugForm::Field field) const
{
    const QLabel* label = m_messages.value(int(field));
    return label && !label->isHidden() ? label->text() : QString();
}

void DrugEditorDialog::showFieldMessages(const QList<DrugForm::FieldMessage>& messages)
{
    for (auto it = m_messages.cbegin(); it != m_messages.cend(); ++it) {
        QString text;
        for (const DrugForm::FieldMessage& message : messages) {
            if (int(message.field) == it.key())
                text = message.text;
        }
        it.value()->setText(text);
        it.value()->setVisible(!text.isEmpty());
        AppTheme::setError(m_checkedFields.value(it.key()), !text.isEmpty());
    }
}

void DrugEditorDialog::save()
{
    const DrugForm::Outcome outcome = entries().check();
    if (const auto* failed = std::get_if<DrugForm::FieldErrors>(&outcome)) {
        showFieldMessages(failed->messages);
        return;
    }
    showFieldMessages({});
    if (std::holds_alternative<DrugForm::MissingExpiry>(outcome)) {
        MessageBar::show(this, QStringLiteral("Please select expiry date"), MessageBar::Kind::Warning);
        return;
    }
    DrugsCompanion companion = std::get<DrugsCompanion>(outcome);
    // A quantity left as it was opened is not written: a sale since then keeps its units, and only
    // a typed change becomes an adjustment.
    if (isEditing() && m_quantity->text() == m_openedQuantity)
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
