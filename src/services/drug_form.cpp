#include "services/drug_form.h"

#include "util/formatting.h"

#include <QRegularExpression>
#include <cmath>

const QStringList& DrugForm::units()
{
    static const QStringList list{QStringLiteral("piece"), QStringLiteral("bottle"), QStringLiteral("box"),
                                  QStringLiteral("strip"), QStringLiteral("pack")};
    return list;
}

DrugForm DrugForm::fromDrug(const Drug& drug)
{
    DrugForm form;
    form.name = drug.name;
    form.genericName = drug.genericName.value_or(QString());
    form.batchNumber = drug.batchNumber;
    form.quantity = QString::number(drug.quantity);
    form.unit = drug.unit;
    form.reorderLevel = QString::number(drug.reorderLevel);
    form.buyingPrice = Fmt::shortestDouble(drug.buyingPrice);
    form.sellingPrice = Fmt::shortestDouble(drug.sellingPrice);
    form.supplier = drug.supplier;
    form.supplierContact = drug.supplierContact.value_or(QString());
    form.barcode = drug.barcode.value_or(QString());
    form.expiryDate = drug.expiryDate;
    form.categoryId = drug.categoryId;
    return form;
}

QList<DrugForm::FieldMessage> DrugForm::fieldMessages() const
{
    QList<FieldMessage> messages;
    auto require = [&](const QString& entry, Field field, const char* text) {
        if (entry.isEmpty())
            messages.append({field, QString::fromLatin1(text)});
    };
    require(name, Field::Name, "Please enter drug name");
    if (!categoryId)
        messages.append({Field::Category, QStringLiteral("Please select a category")});
    require(batchNumber, Field::BatchNumber, "Please enter batch number");
    require(quantity, Field::Quantity, "Please enter quantity");
    require(buyingPrice, Field::BuyingPrice, "Please enter buying price");
    require(sellingPrice, Field::SellingPrice, "Please enter selling price");
    require(supplier, Field::Supplier, "Please enter supplier name");
    return messages;
}

bool DrugForm::isWholeNumberEntry(const QString& text)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(wholeNumberPattern()));
    return pattern.match(text).hasMatch();
}

std::optional<qint64> DrugForm::readInteger(const QString& text)
{
    return Fmt::readWhole(text);
}

std::optional<double> DrugForm::readDecimal(const QString& text)
{
    return Fmt::readDecimal(text);
}

QList<DrugForm::FieldMessage> DrugForm::numberMessages() const
{
    QList<FieldMessage> messages;
    auto whole = [&](const QString& entry, Field field) {
        if (!entry.isEmpty() && !readInteger(entry))
            messages.append({field, Fmt::unreadableNumber});
    };
    auto price = [&](const QString& entry, Field field) {
        if (entry.isEmpty())
            return;
        if (const auto value = readDecimal(entry); !value)
            messages.append({field, Fmt::unreadableNumber});
        else if (*value < 0)
            messages.append({field, QStringLiteral("The price cannot be negative")});
    };
    whole(quantity, Field::Quantity);
    whole(reorderLevel, Field::ReorderLevel);
    price(buyingPrice, Field::BuyingPrice);
    price(sellingPrice, Field::SellingPrice);
    return messages;
}

DrugForm::Outcome DrugForm::check() const
{
    if (auto messages = fieldMessages() + numberMessages(); !messages.isEmpty())
        return FieldErrors{messages};
    if (!expiryDate)
        return MissingExpiry{};

    const auto quantityValue = readInteger(quantity);
    const auto reorderValue =
        reorderLevel.isEmpty() ? std::optional(defaultReorderLevel) : readInteger(reorderLevel);
    const auto buying = readDecimal(buyingPrice);
    const auto selling = readDecimal(sellingPrice);
    if (!quantityValue || !reorderValue || !buying || !selling)
        return FieldErrors{numberMessages()}; // not reached: numberMessages() has refused them

    auto optionalText = [](const QString& entry) {
        return entry.isEmpty() ? std::optional<QString>() : std::optional<QString>(entry);
    };
    // Every field present except id, created_at and updated_at; texts exactly as typed.
    DrugsCompanion companion;
    companion.name = name;
    companion.genericName = optionalText(genericName);
    companion.categoryId = *categoryId;
    companion.batchNumber = batchNumber;
    companion.buyingPrice = *buying;
    companion.sellingPrice = *selling;
    companion.quantity = *quantityValue;
    companion.reorderLevel = *reorderValue;
    companion.expiryDate = *expiryDate;
    companion.supplier = supplier;
    companion.supplierContact = optionalText(supplierContact);
    companion.unit = unit;
    companion.barcode = optionalText(barcode);
    return companion;
}
