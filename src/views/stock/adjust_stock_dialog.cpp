#include "views/stock/adjust_stock_dialog.h"

#include "config/app_theme.h"
#include "database/app_database.h"
#include "database/operations_stock.h"
#include "services/app_context.h"
#include "services/auth_service.h"
#include "util/futures.h"
#include "views/stock/form_field.h"
#include "views/stock/unit_choice.h"
#include "widgets/message_bar.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using StockEntry::FieldMessage;

AdjustStockDialog::AdjustStockDialog(const Drug& drug, QWidget* parent) : QDialog(parent), m_drug(drug)
{
    setObjectName(QStringLiteral("adjustStockDialog"));
    setWindowTitle(QStringLiteral("Adjust Stock"));
    setAccessibleName(QStringLiteral("Adjust Stock"));
    setModal(true);
    setMinimumWidth(460);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(14);

    auto* title = new QLabel(QStringLiteral("Adjust Stock"), this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    AppTheme::setStyleProperty(title, "textStyle", QStringLiteral("title"));
    layout->addWidget(title);

    auto* name = new QLabel(drug.name + QStringLiteral(" · Batch ") + drug.batchNumber, this);
    name->setObjectName(QStringLiteral("adjustDrug"));
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    name->setFont(AppTheme::font(14, 600));
    layout->addWidget(name);
    m_stock = new QLabel(this);
    m_stock->setObjectName(QStringLiteral("adjustStock"));
    AppTheme::setStyleProperty(m_stock, "textStyle", QStringLiteral("secondary"));
    layout->addWidget(m_stock);

    auto* modes = new QHBoxLayout;
    m_subtract = new QRadioButton(QStringLiteral("Take units away"), this);
    m_subtract->setObjectName(QStringLiteral("subtractChoice"));
    m_subtract->setAccessibleName(QStringLiteral("Take units away"));
    m_setTo = new QRadioButton(QStringLiteral("Set the stock to"), this);
    m_setTo->setObjectName(QStringLiteral("setToChoice"));
    m_setTo->setAccessibleName(QStringLiteral("Set the stock to"));
    m_subtract->setChecked(true);
    auto* group = new QButtonGroup(this);
    group->addButton(m_subtract);
    group->addButton(m_setTo);
    modes->addWidget(m_subtract);
    modes->addWidget(m_setTo);
    modes->addStretch(1);
    layout->addLayout(modes);

    m_quantity = new QLineEdit(this);
    m_quantity->setObjectName(QStringLiteral("adjustQuantity"));
    m_quantity->setPlaceholderText(QStringLiteral("Units"));
    m_quantityField = new FormField(QStringLiteral("Quantity *"), m_quantity, this);
    // A drug with packs is adjusted in any of its units ("3 box", or a mix: "2 box 5 strip").
    const PackLevels units = PackLevels::of(drug);
    m_unit = new UnitChoice(this);
    m_unit->setObjectName(QStringLiteral("adjustUnit"));
    m_unit->setUnits(units, 0);
    auto* quantityRow = new QHBoxLayout;
    quantityRow->setSpacing(12);
    quantityRow->addWidget(m_quantityField, 2);
    auto* unitField = new FormField(QStringLiteral("Unit"), m_unit, this);
    quantityRow->addWidget(unitField, 1);
    unitField->setVisible(units.hasPacks());
    if (units.hasPacks())
        m_quantity->setPlaceholderText(
            QStringLiteral("e.g. 3, or 2 %1 5 %2")
                .arg(Units::shortName(units.levels().last().name), Units::shortName(units.base().name)));
    layout->addLayout(quantityRow);

    m_reason = new QComboBox(this);
    m_reason->setObjectName(QStringLiteral("adjustReason"));
    m_reason->addItems(StockEntry::adjustmentReasons());
    m_reasonField = new FormField(QStringLiteral("Reason *"), m_reason, this);
    layout->addWidget(m_reasonField);

    m_other = new QLineEdit(this);
    m_other->setObjectName(QStringLiteral("adjustOtherReason"));
    m_other->setMaxLength(200);
    m_otherField = new FormField(QStringLiteral("What happened *"), m_other, this);
    m_otherField->hide();
    layout->addWidget(m_otherField);

    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("adjustPreview"));
    m_preview->setFont(AppTheme::font(14, 500));
    layout->addWidget(m_preview);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    cancel->setProperty("kind", QStringLiteral("text"));
    cancel->setAutoDefault(false);
    m_save = new QPushButton(QStringLiteral("Save Adjustment"), this);
    m_save->setObjectName(QStringLiteral("saveAdjustmentButton"));
    m_save->setAccessibleName(QStringLiteral("Save Adjustment"));
    m_save->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &AdjustStockDialog::save);
    connect(m_quantity, &QLineEdit::textChanged, this, &AdjustStockDialog::updatePreview);
    connect(m_subtract, &QRadioButton::toggled, this, &AdjustStockDialog::updatePreview);
    connect(m_unit, &QComboBox::currentIndexChanged, this, &AdjustStockDialog::updatePreview);
    connect(m_reason, &QComboBox::currentTextChanged, this, [this](const QString& reason) {
        m_otherField->setVisible(StockEntry::needsOwnText(reason));
        adjustSize();
    });

    // The stock on the shelf can change while the dialog is open (a sale at the counter).
    AppContext::instance().database().watchDrug(drug.id).listen(this, [this](const QList<Drug>& rows) {
        follow(rows.isEmpty() ? std::nullopt : std::optional(rows.first()));
    });
    follow(drug);
    m_quantity->setFocus();
}

StockEntry::AdjustmentEntries AdjustStockDialog::entries() const
{
    return {m_subtract->isChecked() ? StockAdjustment::Mode::Subtract : StockAdjustment::Mode::SetTo,
            m_quantity->text(), m_unit->level(), m_reason->currentText(), m_other->text()};
}

QString AdjustStockDialog::fieldMessage(FieldMessage::Field field) const
{
    switch (field) {
    case FieldMessage::Field::Quantity:
        return m_quantityField->message();
    case FieldMessage::Field::Reason:
        return StockEntry::needsOwnText(m_reason->currentText()) ? m_otherField->message()
                                                                 : m_reasonField->message();
    default:
        return {};
    }
}

QString AdjustStockDialog::preview() const
{
    return m_preview->text();
}

void AdjustStockDialog::follow(const std::optional<Drug>& drug)
{
    m_deleted = !drug;
    if (drug)
        m_drug = *drug;
    m_stock->setText(
        m_deleted ? QStringLiteral("This batch has been deleted")
                  : QStringLiteral("In stock: %1").arg(m_unit->units().withEquivalent(m_drug.quantity)));
    m_save->setEnabled(!m_deleted);
    updatePreview();
}

void AdjustStockDialog::updatePreview()
{
    const PackLevels& levels = m_unit->units();
    const auto units = StockEntry::readUnits(m_quantity->text(), 0, levels, m_unit->level());
    if (m_deleted || !std::holds_alternative<qint64>(units)) {
        m_preview->clear();
        return;
    }
    const qint64 newStock =
        m_subtract->isChecked() ? m_drug.quantity - std::get<qint64>(units) : std::get<qint64>(units);
    m_preview->setText(
        QStringLiteral("New stock: %1 (%2)")
            .arg(levels.withEquivalent(newStock), levels.withEquivalent(newStock - m_drug.quantity, true)));
}

void AdjustStockDialog::save()
{
    const auto checked = StockEntry::checkAdjustment(m_drug, entries());
    m_quantityField->setMessage({});
    m_reasonField->setMessage({});
    m_otherField->setMessage({});
    if (const auto* messages = std::get_if<StockEntry::FieldMessages>(&checked)) {
        for (const FieldMessage& message : *messages) {
            if (message.field == FieldMessage::Field::Quantity)
                m_quantityField->setMessage(message.text);
            else if (StockEntry::needsOwnText(m_reason->currentText()))
                m_otherField->setMessage(message.text);
            else
                m_reasonField->setMessage(message.text);
        }
        return;
    }
    const StockAdjustment adjustment = std::get<StockAdjustment>(checked);
    const std::optional<User>& user = AppContext::instance().auth().currentUser();
    if (!user)
        return;
    m_save->setEnabled(false);
    Futures::observe(
        adjustStock(AppContext::instance().database(), adjustment, user->id), this,
        [this](const StockMovement& movement) {
            MessageBar::show(
                this, QStringLiteral("Stock of %1 adjusted to %2").arg(m_drug.name).arg(movement.newStock),
                MessageBar::Kind::Success);
            accept();
        },
        [this](const QString& error) {
            m_save->setEnabled(!m_deleted);
            MessageBar::show(this, QStringLiteral("Error adjusting stock: ") + error,
                             MessageBar::Kind::Error);
        });
}
