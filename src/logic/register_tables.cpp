#include "logic/register_tables.h"

#include "util/formatting.h"

namespace RegisterTables {

namespace {

QString count(qint64 value)
{
    return value == 0 ? QString() : QString::number(value);
}

QString prescriberOf(const QString& prescriber, const QString& overrideReason)
{
    return overrideReason.isEmpty() ? prescriber : QStringLiteral("No prescription: ") + overrideReason;
}

} // namespace

RegisterSection bookSection(const DrugRegisterPage& page)
{
    RegisterSection section;
    section.title = page.drugName;
    section.details << QStringLiteral("Opening balance: %1").arg(page.openingBalance);
    section.header = {"Date",    "Particulars", "Batch",      "Received", "Issued",
                      "Balance", "Patient",     "Prescriber", "Rx No.",   "User"};
    section.alignments = {Qt::AlignLeft,  Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight,
                          Qt::AlignRight, Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft,  Qt::AlignLeft};
    for (const DrugRegisterEntry& entry : page.entries)
        section.rows << QStringList{Fmt::date(entry.entryDate, "dd/MM/yyyy HH:mm"),
                                    entry.particulars,
                                    entry.batchNumber,
                                    count(std::max<qint64>(entry.quantity, 0)),
                                    count(std::max<qint64>(-entry.quantity, 0)),
                                    QString::number(entry.balance),
                                    entry.patientName.value_or(QString()),
                                    entry.prescriber,
                                    entry.prescriptionNumber,
                                    entry.userName};
    section.closing << QStringLiteral("Closing balance: %1").arg(page.closingBalance)
                    << QStringLiteral(
                           "Checked by (pharmacist): ______________________   Signature: ____________");
    return section;
}

RegisterSection prescriptionSection(const QList<PrescriptionRegisterEntry>& entries, const QString& title)
{
    RegisterSection section;
    section.title = title;
    section.header = {"Date",       "Receipt",    "Patient", "Drug",    "Class",     "Qty",
                      "Directions", "Prescriber", "Rx No.",  "Written", "Pharmacist"};
    section.alignments = {Qt::AlignLeft, Qt::AlignLeft,  Qt::AlignLeft, Qt::AlignLeft,
                          Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft, Qt::AlignLeft,
                          Qt::AlignLeft, Qt::AlignLeft,  Qt::AlignLeft};
    for (const PrescriptionRegisterEntry& entry : entries) {
        QString prescriber = entry.prescriberName;
        if (!entry.prescriberRegistration.isEmpty())
            prescriber += QStringLiteral(" (") + entry.prescriberRegistration + QLatin1Char(')');
        if (!entry.facility.isEmpty())
            prescriber += QStringLiteral(", ") + entry.facility;
        QString drug = entry.drugName;
        for (const QString& part : {entry.strength, entry.doseForm})
            if (!part.isEmpty() && !drug.contains(part, Qt::CaseInsensitive))
                drug += QLatin1Char(' ') + part;
        section.rows << QStringList{
            Fmt::date(entry.entryDate, "dd/MM/yyyy HH:mm"),
            entry.receiptNumber,
            entry.patientName,
            drug,
            entry.legalClass,
            QString::number(entry.quantity),
            entry.reversesId ? QStringLiteral("Reversal of a supply") : entry.directions,
            prescriberOf(prescriber, entry.overrideReason),
            entry.prescriptionNumber,
            entry.dateWritten ? Fmt::date(*entry.dateWritten, "dd/MM/yyyy") : QString(),
            entry.userName};
    }
    return section;
}

QString periodLine(const QDate& from, const QDate& to)
{
    return QStringLiteral("%1 to %2").arg(Fmt::date(from, "d MMMM yyyy"), Fmt::date(to, "d MMMM yyyy"));
}

XlsxReport workbookOf(const RegisterSection& section)
{
    XlsxReport report(XlsxReport::safeSheetName(section.title), section.header);
    report.setLayout(XlsxReport::Layout::SingleSheet);
    for (const QStringList& row : section.rows) {
        XlsxRow cells;
        for (qsizetype i = 0; i < row.size(); ++i) {
            bool number = false;
            const qint64 value = row[i].toLongLong(&number);
            if (number && section.alignments.value(i) == Qt::AlignRight)
                cells << value;
            else
                cells << row[i];
        }
        report.addRow(std::move(cells));
    }
    return report;
}

} // namespace RegisterTables
