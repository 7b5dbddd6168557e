#include "logic/buying_figures.h"

#include "util/formatting.h"

namespace BuyingFigures {

namespace {

QString units(qint64 count)
{
    return Fmt::grouped(double(count));
}

// Each row's cells as text, for a PDF table.
template <class T, class Cells>
ReportTable textTable(const QStringList& header, const QList<T>& rows, Cells cells)
{
    ReportTable table{header, {}};
    for (const T& row : rows) {
        ReportRow cellsOfRow;
        for (const QString& cell : cells(row))
            cellsOfRow.append(cell);
        table.rows.append(std::move(cellsOfRow));
    }
    return table;
}

ReportLetterhead letterheadOf(const CompanySettings& company)
{
    QStringList lines{company.address.trimmed()};
    QStringList contact;
    if (!company.phone.trimmed().isEmpty())
        contact << QStringLiteral("Tel. ") + company.phone.trimmed();
    if (!company.email.trimmed().isEmpty())
        contact << company.email.trimmed();
    if (!company.tin.trimmed().isEmpty())
        contact << QStringLiteral("TIN ") + company.tin.trimmed();
    lines << contact.join(QStringLiteral(" · "));
    return {company.companyName, lines.join(QLatin1Char('\n'))};
}

QStringList supplierLines(const Supplier& supplier)
{
    QStringList lines{supplier.name};
    for (const std::optional<QString>& line :
         {supplier.contactPerson, supplier.address, supplier.phone, supplier.email})
        if (line)
            lines << *line;
    if (supplier.tin)
        lines << QStringLiteral("TIN ") + *supplier.tin;
    return lines;
}

} // namespace

QString quantityText(const OrderLine& line, const QString& unit)
{
    const QString all = units(line.quantity) + QLatin1Char(' ') + unit;
    if (line.packSize <= 1)
        return all;
    const qint64 packs = line.packs();
    return QStringLiteral("%1 %2 of %3 (%4)")
        .arg(units(packs), packs == 1 ? QStringLiteral("pack") : QStringLiteral("packs"),
             units(line.packSize), all);
}

QString orderText(const PurchaseOrder& order, const CompanySettings& company)
{
    QStringList out;
    out << QStringLiteral("Purchase Order %1").arg(Buying::orderNumber(order.id));
    QString from = company.companyName.trimmed();
    if (!company.phone.trimmed().isEmpty())
        from += QStringLiteral(", tel. ") + company.phone.trimmed();
    if (!from.isEmpty())
        out << QStringLiteral("From: ") + from;
    QString to = order.supplier.name;
    if (order.supplier.contactPerson)
        to += QStringLiteral(" (attn. %1)").arg(*order.supplier.contactPerson);
    out << QStringLiteral("To: ") + to;
    out << QStringLiteral("Date: ") + Fmt::date(order.sentAt.value_or(order.createdAt), Fmt::Pattern::Date);
    out << QString();
    for (qsizetype i = 0; i < order.lines.size(); ++i) {
        const OrderLine& line = order.lines[i];
        out << QStringLiteral("%1. %2: %3 at %4 = %5")
                   .arg(i + 1)
                   .arg(line.drugName, quantityText(line), Fmt::money2(line.unitCost),
                        Fmt::money(line.value()));
    }
    out << QString() << QStringLiteral("Total: ") + Fmt::money(order.value());
    if (order.notes)
        out << QStringLiteral("Notes: ") + *order.notes;
    out << QString() << QStringLiteral("Please confirm the order and the delivery date.");
    if (!company.tin.trimmed().isEmpty())
        out << QStringLiteral("TIN: ") + company.tin.trimmed();
    return out.join(QLatin1Char('\n'));
}

SupplierDocument::Content orderDocument(const PurchaseOrder& order, const CompanySettings& company)
{
    SupplierDocument::Content content;
    content.letterhead = letterheadOf(company);
    content.title = QStringLiteral("PURCHASE ORDER");
    content.number = Buying::orderNumber(order.id);
    content.supplierLines = supplierLines(order.supplier);
    content.detailLines << QStringLiteral("Date: ") +
                               Fmt::date(order.sentAt.value_or(order.createdAt), Fmt::Pattern::Date)
                        << QStringLiteral("Payment terms: %1 days").arg(order.supplier.paymentTermsDays)
                        << QStringLiteral("Delivery expected within %1 days").arg(order.supplier.leadTimeDays)
                        << QStringLiteral("Ordered by: ") + order.createdBy;
    content.header = {QStringLiteral("#"),     QStringLiteral("Drug"),      QStringLiteral("Packs"),
                      QStringLiteral("Units"), QStringLiteral("Unit Cost"), QStringLiteral("Value")};
    content.columnWeights = {0.4, 3.2, 1.4, 1, 1.3, 1.5};
    content.rightAligned = {0, 2, 3, 4, 5};
    qint64 all = 0;
    for (qsizetype i = 0; i < order.lines.size(); ++i) {
        const OrderLine& line = order.lines[i];
        all += line.quantity;
        const QString packs = line.packSize > 1
                                  ? QStringLiteral("%1 x %2").arg(units(line.packs()), units(line.packSize))
                                  : QStringLiteral("-");
        content.rows << QStringList{
            QString::number(i + 1),     line.drugName,           packs, units(line.quantity),
            Fmt::money2(line.unitCost), Fmt::money(line.value())};
    }
    content.totals = {QString(), QStringLiteral("Total"),  QString(), units(all),
                      QString(), Fmt::money(order.value())};
    if (order.notes)
        content.notes << QStringLiteral("Notes: ") + *order.notes;
    content.notes << QStringLiteral(
                         "Please confirm this order and its delivery date, and quote %1 on the delivery "
                         "note and the invoice.")
                         .arg(content.number);
    content.signatures = {QStringLiteral("Ordered by (pharmacy)"), QStringLiteral("Accepted by (supplier)")};
    return content;
}

SupplierDocument::Content returnDocument(const SupplierReturn& supplierReturn, const CompanySettings& company)
{
    SupplierDocument::Content content;
    content.letterhead = letterheadOf(company);
    content.title = QStringLiteral("RETURN TO SUPPLIER");
    content.number = Buying::returnNumber(supplierReturn.id);
    content.supplierLines = supplierLines(supplierReturn.supplier);
    content.detailLines << QStringLiteral("Date: ") + Fmt::date(supplierReturn.createdAt, Fmt::Pattern::Date)
                        << QStringLiteral("Reason: ") + supplierReturn.reason
                        << QStringLiteral("Prepared by: ") + supplierReturn.createdBy;
    if (supplierReturn.creditNoteNumber)
        content.detailLines << QStringLiteral("Credit note %1: %2")
                                   .arg(*supplierReturn.creditNoteNumber,
                                        Fmt::money(supplierReturn.creditAmount.value_or(0)));
    content.header = {QStringLiteral("#"),      QStringLiteral("Drug"),  QStringLiteral("Batch"),
                      QStringLiteral("Expiry"), QStringLiteral("Units"), QStringLiteral("Unit Cost"),
                      QStringLiteral("Value")};
    content.columnWeights = {0.4, 2.8, 1.3, 1.2, 0.9, 1.2, 1.4};
    content.rightAligned = {0, 4, 5, 6};
    qint64 all = 0;
    for (qsizetype i = 0; i < supplierReturn.lines.size(); ++i) {
        const SupplierReturnLine& line = supplierReturn.lines[i];
        all += line.quantity;
        content.rows << QStringList{QString::number(i + 1),  line.drugName,
                                    line.batchNumber,        Fmt::date(line.expiryDate, Fmt::Pattern::Date),
                                    units(line.quantity),    Fmt::money2(line.unitCost),
                                    Fmt::money(line.value())};
    }
    content.totals = {QString(), QStringLiteral("Total at cost"), QString(), QString(), units(all),
                      QString(), Fmt::money(supplierReturn.value)};
    content.notes
        << QStringLiteral("Please issue a credit note for these goods, quoting %1.").arg(content.number);
    content.signatures = {QStringLiteral("Released by (pharmacy)"), QStringLiteral("Received by (supplier)")};
    return content;
}

QStringList purchasesHeader()
{
    return {QStringLiteral("Supplier"),       QStringLiteral("Deliveries"),
            QStringLiteral("Units"),          QStringLiteral("Value (UGX)"),
            QStringLiteral("Invoiced (UGX)"), QStringLiteral("Returned (UGX)")};
}

QStringList purchasesCells(const SupplierPurchases& row)
{
    return {row.supplier,          units(row.deliveries),    units(row.units),
            Fmt::money(row.value), Fmt::money(row.invoiced), Fmt::money(row.returned)};
}

SupplierPurchases purchasesTotal(const QList<SupplierPurchases>& rows)
{
    SupplierPurchases total{QStringLiteral("Total")};
    for (const SupplierPurchases& row : rows) {
        total.deliveries += row.deliveries;
        total.units += row.units;
        total.value += row.value;
        total.invoiced += row.invoiced;
        total.returned += row.returned;
    }
    return total;
}

ReportTable purchasesWorkbook(const QList<SupplierPurchases>& rows)
{
    ReportTable table{purchasesHeader(), {}};
    for (const SupplierPurchases& row : rows + QList<SupplierPurchases>{purchasesTotal(rows)})
        table.rows.append({row.supplier, row.deliveries, row.units, row.value, row.invoiced, row.returned});
    return table;
}

ReportTable purchasesPdf(const QList<SupplierPurchases>& rows)
{
    return textTable(purchasesHeader(), rows, purchasesCells);
}

ExportNames purchasesNames(const QDate& day)
{
    return ExportNames::named(QStringLiteral("Purchases"), QStringLiteral("Save Purchases Report"),
                              QStringLiteral("Purchases_"), QStringLiteral("Purchases by Supplier"), day);
}

QStringList lossesHeader()
{
    return {QStringLiteral("Date"),       QStringLiteral("Drug Name"), QStringLiteral("Batch"),
            QStringLiteral("Supplier"),   QStringLiteral("Units"),     QStringLiteral("Unit Cost (UGX)"),
            QStringLiteral("Value (UGX)")};
}

QStringList lossCells(const ExpiryLoss& loss)
{
    return {Fmt::date(loss.writtenOff, Fmt::Pattern::Date),
            loss.drugName,
            loss.batchNumber,
            loss.supplier,
            units(loss.units),
            Fmt::money2(loss.unitCost),
            Fmt::money(loss.value())};
}

ReportTable lossesWorkbook(const QList<ExpiryLoss>& losses)
{
    ReportTable table{lossesHeader(), {}};
    for (const ExpiryLoss& loss : losses)
        table.rows.append({Fmt::date(loss.writtenOff, Fmt::Pattern::Date), loss.drugName, loss.batchNumber,
                           loss.supplier, loss.units, loss.unitCost, loss.value()});
    return table;
}

ReportTable lossesPdf(const QList<ExpiryLoss>& losses)
{
    return textTable(lossesHeader(), losses, lossCells);
}

ExportNames lossesNames(const QDate& day)
{
    return ExportNames::named(QStringLiteral("Expiry Losses"), QStringLiteral("Save Expiry Losses Report"),
                              QStringLiteral("ExpiryLosses_"), QStringLiteral("Expiry Losses (at cost)"),
                              day);
}

QStringList stockOutsHeader()
{
    return {QStringLiteral("Drug Name"), QStringLiteral("Days Out of Stock"), QStringLiteral("Stock-outs"),
            QStringLiteral("Last Day Out"), QStringLiteral("Stock Now")};
}

QStringList stockOutCells(const ReorderRules::StockOuts& row)
{
    return {row.drugName, units(row.days), units(row.episodes), Fmt::date(row.lastDay, Fmt::Pattern::Date),
            units(row.stockNow)};
}

ReportTable stockOutsWorkbook(const QList<ReorderRules::StockOuts>& rows)
{
    ReportTable table{stockOutsHeader(), {}};
    for (const ReorderRules::StockOuts& row : rows)
        table.rows.append({row.drugName, qint64(row.days), qint64(row.episodes),
                           Fmt::date(row.lastDay, Fmt::Pattern::Date), row.stockNow});
    return table;
}

ReportTable stockOutsPdf(const QList<ReorderRules::StockOuts>& rows)
{
    return textTable(stockOutsHeader(), rows, stockOutCells);
}

ExportNames stockOutsNames(const QDate& day)
{
    return ExportNames::named(QStringLiteral("Stock-outs"), QStringLiteral("Save Stock-out Report"),
                              QStringLiteral("StockOuts_"), QStringLiteral("Stock-out Days"), day);
}

} // namespace BuyingFigures
