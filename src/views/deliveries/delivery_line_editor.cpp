#include "views/deliveries/delivery_line_editor.h"

#include "config/app_theme.h"
#include "util/clock.h"
#include "util/formatting.h"
#include "views/deliveries/drug_picker.h"
#include "views/stock/form_field.h"
#include "views/stock/unit_choice.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using StockEntry::FieldMessage;

namespace {

QLineEdit* entry(const QString& name, const QString& placeholder, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(placeholder);
    return edit;
}

} // namespace

DeliveryLineEditor::DeliveryLineEditor(const DeliveryLinesModel* lines, QWidget* parent)
    : QWidget(parent), m_lines(lines)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    m_picker = new DrugPicker(this);
    m_drugField = new FormField(QStringLiteral("Drug *"), m_picker, this);
    m_picker->setAccessibleName(QStringLiteral("Drug *"));
    column->addWidget(m_drugField);
    m_chosen = new QLabel(this);
    m_chosen->setObjectName(QStringLiteral("deliveryChosenDrug"));
    m_chosen->setTextFormat(Qt::PlainText);
    m_chosen->setFont(AppTheme::font(14, 600));
    m_chosen->hide();
    column->addWidget(m_chosen);

    m_lineRow = new QWidget(this);
    auto* lineLayout = new QHBoxLayout(m_lineRow);
    lineLayout->setContentsMargins(0, 0, 0, 0);
    lineLayout->setSpacing(12);
    m_batch = new QComboBox(m_lineRow);
    m_batch->setObjectName(QStringLiteral("deliveryBatch"));
    m_quantity = entry(QStringLiteral("deliveryQuantity"), QStringLiteral("Units received"), m_lineRow);
    m_quantityField = new FormField(QStringLiteral("Quantity *"), m_quantity, m_lineRow);
    // A drug with packs is received in any of its units; the buying price is of one of them.
    m_unit = new UnitChoice(m_lineRow);
    m_unit->setObjectName(QStringLiteral("deliveryUnit"));
    m_unitField = new FormField(QStringLiteral("Unit"), m_unit, m_lineRow);
    m_unitField->hide();
    m_add = new QPushButton(AppTheme::icon(QStringLiteral("add"), Qt::white, 18), QStringLiteral("Add Line"),
                            m_lineRow);
    m_add->setObjectName(QStringLiteral("addLineButton"));
    m_add->setAccessibleName(QStringLiteral("Add Line"));
    m_add->setAutoDefault(false);
    lineLayout->addWidget(new FormField(QStringLiteral("Batch *"), m_batch, m_lineRow), 3);
    lineLayout->addWidget(m_quantityField, 1);
    lineLayout->addWidget(m_unitField, 1);
    lineLayout->addWidget(m_add, 0, Qt::AlignBottom);
    column->addWidget(m_lineRow);

    m_newBatchRow = new QWidget(this);
    auto* newLayout = new QHBoxLayout(m_newBatchRow);
    newLayout->setContentsMargins(0, 0, 0, 0);
    newLayout->setSpacing(12);
    m_batchNumber =
        entry(QStringLiteral("deliveryBatchNumber"), QStringLiteral("As printed on the pack"), m_newBatchRow);
    m_batchNumber->setMaxLength(50);
    m_expiry = entry(QStringLiteral("deliveryExpiry"), QStringLiteral("dd/MM/yyyy"), m_newBatchRow);
    m_buyingPrice = entry(QStringLiteral("deliveryBuyingPrice"), QStringLiteral("0.0"), m_newBatchRow);
    m_sellingPrice = entry(QStringLiteral("deliverySellingPrice"), QStringLiteral("0.0"), m_newBatchRow);
    m_batchNumberField = new FormField(QStringLiteral("Batch Number *"), m_batchNumber, m_newBatchRow);
    m_expiryField = new FormField(QStringLiteral("Expiry Date *"), m_expiry, m_newBatchRow);
    m_buyingField = new FormField(QStringLiteral("Buying Price (UGX) *"), m_buyingPrice, m_newBatchRow);
    m_sellingField = new FormField(QStringLiteral("Selling Price (UGX) *"), m_sellingPrice, m_newBatchRow);
    for (FormField* field : {m_batchNumberField, m_expiryField, m_buyingField, m_sellingField})
        newLayout->addWidget(field, 1);
    m_newBatchRow->hide();
    column->addWidget(m_newBatchRow);

    connect(m_picker, &DrugPicker::drugChosen, this, &DeliveryLineEditor::chooseDrug);
    connect(m_batch, &QComboBox::currentIndexChanged, this, &DeliveryLineEditor::onBatchChosen);
    connect(m_add, &QPushButton::clicked, this, &DeliveryLineEditor::addLine);
    connect(m_unit, &QComboBox::currentIndexChanged, this, &DeliveryLineEditor::onUnitChosen);
    // Enter moves on through the line's fields and adds it from the last one.
    for (QLineEdit* edit : {m_quantity, m_batchNumber, m_expiry, m_buyingPrice, m_sellingPrice})
        connect(edit, &QLineEdit::returnPressed, this, [this, edit] { advance(edit); });
    // Typing a new search starts a new line.
    connect(m_picker->searchField(), &QLineEdit::textEdited, this, [this] {
        if (m_drug) {
            m_drug.reset();
            m_chosen->hide();
            m_lineRow->setEnabled(false);
            m_newBatchRow->hide();
        }
    });
    m_lineRow->setEnabled(false);
}

QString DeliveryLineEditor::chosenText() const
{
    return m_chosen->isHidden() ? QString() : m_chosen->text();
}

void DeliveryLineEditor::setCatalogue(const QList<DrugListRow>& drugs)
{
    m_catalogue = drugs;
    m_picker->setDrugs(drugs);
}

void DeliveryLineEditor::chooseDrug(const Drug& drug, int level)
{
    m_drug = drug;
    m_drugField->setMessage({});
    QString chosen = drug.genericName
                         ? drug.name + QStringLiteral(" (") + *drug.genericName + QLatin1Char(')')
                         : drug.name;
    if (const qint64 onOrder = m_onOrder.value(drug.name); onOrder > 0)
        chosen += QStringLiteral(" · %1 on order").arg(Fmt::grouped(double(onOrder)));
    m_chosen->setText(chosen);
    m_chosen->show();
    m_lineRow->setEnabled(true);
    fillBatches();
    m_sellingPrice->setText(Fmt::shortestDouble(drug.sellingPrice));
    // Goods arrive in their largest pack, as a rule, or in the one whose barcode was scanned.
    const PackLevels units = PackLevels::of(drug);
    m_unit->setUnits(units, units.level(level) ? level : units.levels().last().level);
    m_unitField->setVisible(units.hasPacks());
    m_sellingField->setLabel(units.hasPacks()
                                 ? QStringLiteral("Selling Price per %1 (UGX) *").arg(units.base().name)
                                 : QStringLiteral("Selling Price (UGX) *"));
    m_buyingPrice->clear();
    onUnitChosen();
    m_quantity->setFocus();
}

bool DeliveryLineEditor::confirm(const DeliveryEntry& entry)
{
    const auto row = std::find_if(m_catalogue.cbegin(), m_catalogue.cend(),
                                  [&](const DrugListRow& r) { return r.drug.id == entry.line.drugId; });
    if (row == m_catalogue.cend())
        return false;
    chooseDrug(row->drug);
    m_quantity->setText(QString::number(entry.line.quantity));
    m_batch->setCurrentIndex(m_batch->count() - 1); // deliveries mostly bring batches of their own
    m_buyingPrice->setText(Fmt::shortestDouble(entry.buyingPrice));
    m_batchNumber->setFocus();
    return true;
}

void DeliveryLineEditor::fillBatches()
{
    m_batches.clear();
    for (const DrugListRow& row : std::as_const(m_catalogue)) {
        if (row.drug.name == m_drug->name)
            m_batches.append(row.drug);
    }
    if (m_batches.isEmpty())
        m_batches.append(*m_drug); // not delivered by the live list yet
    std::sort(m_batches.begin(), m_batches.end(),
              [](const Drug& a, const Drug& b) { return a.expiryDate < b.expiryDate; });
    const QSignalBlocker blocker(m_batch);
    m_batch->clear();
    for (const Drug& batch : std::as_const(m_batches)) {
        m_batch->addItem(QStringLiteral("%1 · expires %2 · %3 in stock")
                             .arg(batch.batchNumber, Fmt::shownDate(batch.expiryDate))
                             .arg(batch.quantity));
        if (batch.id == m_drug->id)
            m_batch->setCurrentIndex(m_batch->count() - 1);
    }
    m_batch->addItem(newBatchChoice);
    onBatchChosen();
}

void DeliveryLineEditor::onUnitChosen()
{
    if (!m_drug)
        return;
    const PackLevel& unit = m_unit->unit();
    // The cost the drug has, in the chosen unit, unless another was typed.
    const QString offered = Fmt::shortestDouble(m_drug->buyingPrice * double(m_offeredSize));
    if (m_buyingPrice->text().isEmpty() || m_buyingPrice->text() == offered)
        m_buyingPrice->setText(Fmt::shortestDouble(m_drug->buyingPrice * double(unit.size)));
    m_offeredSize = unit.size;
    m_buyingField->setLabel(m_unit->units().hasPacks()
                                ? QStringLiteral("Buying Price per %1 (UGX) *").arg(unit.name)
                                : QStringLiteral("Buying Price (UGX) *"));
}

bool DeliveryLineEditor::isNewBatch() const
{
    return m_drug && m_batch->currentIndex() == m_batch->count() - 1;
}

void DeliveryLineEditor::onBatchChosen()
{
    // The units are the receiving batch's (a new batch copies the searched one's).
    if (m_drug) {
        const Drug& receiving = isNewBatch() ? *m_drug : m_batches.value(m_batch->currentIndex(), *m_drug);
        const PackLevels units = PackLevels::of(receiving);
        if (!(units.levels() == m_unit->units().levels()))
            m_unit->setUnits(units, m_unit->level());
    }
    m_newBatchRow->setVisible(isNewBatch());
    if (!isNewBatch()) {
        m_batchNumberField->setMessage({});
        m_expiryField->setMessage({});
    }
}

void DeliveryLineEditor::advance(QLineEdit* from)
{
    if (from == m_quantity && isNewBatch() && m_batchNumber->text().isEmpty()) {
        m_batchNumber->setFocus();
        return;
    }
    if (from == m_batchNumber && m_expiry->text().isEmpty()) {
        m_expiry->setFocus();
        return;
    }
    addLine();
}

FormField* DeliveryLineEditor::fieldOf(FieldMessage::Field field) const
{
    switch (field) {
    case FieldMessage::Field::Drug:
        return m_drugField;
    case FieldMessage::Field::Quantity:
        return m_quantityField;
    case FieldMessage::Field::BatchNumber:
        return m_batchNumberField;
    case FieldMessage::Field::ExpiryDate:
        return m_expiryField;
    case FieldMessage::Field::BuyingPrice:
        return m_buyingField;
    case FieldMessage::Field::SellingPrice:
        return m_sellingField;
    default:
        return nullptr;
    }
}

QString DeliveryLineEditor::fieldMessage(FieldMessage::Field field) const
{
    const FormField* shown = fieldOf(field);
    return shown ? shown->message() : QString();
}

void DeliveryLineEditor::addLine()
{
    StockEntry::DeliveryLineEntries entries;
    const bool fresh = isNewBatch();
    if (m_drug)
        entries.drug = fresh ? *m_drug : m_batches.value(m_batch->currentIndex(), *m_drug);
    entries.newBatch = fresh;
    entries.quantity = m_quantity->text();
    entries.unitLevel = m_unit->level();
    entries.batchNumber = m_batchNumber->text();
    entries.expiryDate = m_expiry->text();
    entries.buyingPrice = m_buyingPrice->text();
    entries.sellingPrice = m_sellingPrice->text();
    QStringList taken;
    for (const Drug& batch : std::as_const(m_batches))
        taken.append(batch.batchNumber);
    if (m_drug)
        taken += m_lines->newBatchNumbers(m_drug->name);

    for (FormField* field :
         {m_drugField, m_quantityField, m_batchNumberField, m_expiryField, m_buyingField, m_sellingField})
        field->setMessage({});
    const auto checked = StockEntry::checkDeliveryLine(entries, taken, Clock::today());
    if (const auto* messages = std::get_if<StockEntry::FieldMessages>(&checked)) {
        QWidget* first = nullptr;
        for (const FieldMessage& message : *messages) {
            if (FormField* field = fieldOf(message.field)) {
                field->setMessage(message.text);
                if (!first)
                    first =
                        message.field == FieldMessage::Field::Drug ? m_picker->searchField() : field->field();
            }
        }
        if (first)
            first->setFocus();
        return;
    }
    DeliveryEntry added;
    added.line = std::get<DeliveryLine>(checked);
    added.drugName = entries.drug->name;
    added.quantityText = PackLevels::of(*entries.drug).withEquivalent(added.line.quantity);
    if (added.line.newBatch) {
        added.batchNumber = added.line.newBatch->batchNumber;
        added.expiryDate = added.line.newBatch->expiryDate;
        added.buyingPrice = added.line.newBatch->buyingPrice;
    } else {
        added.batchNumber = entries.drug->batchNumber;
        added.expiryDate = entries.drug->expiryDate;
        added.buyingPrice = entries.drug->buyingPrice;
    }
    Q_EMIT lineAdded(added);
    reset();
}

void DeliveryLineEditor::reset()
{
    m_drug.reset();
    m_batches.clear();
    m_chosen->hide();
    m_picker->clear();
    {
        const QSignalBlocker blocker(m_batch);
        m_batch->clear();
    }
    for (QLineEdit* edit : {m_quantity, m_batchNumber, m_expiry, m_buyingPrice, m_sellingPrice})
        edit->clear();
    for (FormField* field :
         {m_drugField, m_quantityField, m_batchNumberField, m_expiryField, m_buyingField, m_sellingField})
        field->setMessage({});
    m_newBatchRow->hide();
    m_unitField->hide();
    m_lineRow->setEnabled(false);
    m_picker->searchField()->setFocus();
}
