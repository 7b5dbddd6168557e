#include "services/dispensing_labels.h"

#include "database/app_database.h"
#include "database/operations.h"
#include "platform/print_service.h"
#include "services/app_context.h"
#include "services/settings_service.h"
#include "util/futures.h"

namespace DispensingLabels {

QList<DispensingLabel> labelsOf(const QList<DispensedLine>& lines, const QString& pharmacyName,
                                const QString& pharmacyPhone)
{
    QList<DispensingLabel> out;
    for (const DispensedLine& line : lines) {
        if (line.directions.trimmed().isEmpty())
            continue;
        out << DispensingLabel{.patientName = line.patientName,
                               .drugName = line.drugName,
                               .strength = line.strength,
                               .doseForm = line.doseForm,
                               .quantity = line.quantity,
                               .unit = line.unit,
                               .directions = line.directions,
                               .date = line.saleDate.date(),
                               .pharmacyName = pharmacyName,
                               .pharmacyPhone = pharmacyPhone,
                               .warning = line.labelWarning};
    }
    return out;
}

std::shared_ptr<const DispensingLabelDocument> document(const QList<DispensedLine>& lines, LabelPaper paper)
{
    const CompanySettings& company = AppContext::instance().settings().company();
    QList<DispensingLabel> labels = labelsOf(lines, company.companyName, company.phone);
    if (labels.isEmpty())
        return {};
    return std::make_shared<const DispensingLabelDocument>(std::move(labels), paper);
}

namespace {

struct LabelJob {
    QList<DispensedLine> lines;
    LabelPaper paper = LabelPaper::Label50x30;
    QString printer;
};

// Reads the paper and printer chosen for labels, and the lines (given, or read by `readLines`),
// then shows the labels in the preview.
void printJob(std::function<QList<DispensedLine>(Connection&)> readLines, QObject* context,
              std::function<void(const QString&)> failed)
{
    QFuture<LabelJob> read = AppContext::instance().database().run([readLines](Connection& c) {
        LabelJob job;
        job.lines = readLines(c);
        if (const std::optional<Setting> paper = Ops::getSetting(c, paperSetting))
            job.paper = LabelPapers::fromKey(paper->value).value_or(LabelPaper::Label50x30);
        if (const std::optional<Setting> printer = Ops::getSetting(c, printerSetting))
            job.printer = printer->value;
        return job;
    });
    Futures::observe(
        std::move(read), context,
        [failed](const LabelJob& job) {
            std::shared_ptr<const DispensingLabelDocument> labels = document(job.lines, job.paper);
            if (!labels)
                return;
            PreviewPrinting printing;
            printing.printerName = job.printer;
            try {
                AppContext::instance().printService().printAndPreview(DispensingLabelDocument::jobName(),
                                                                      std::move(labels), std::move(printing));
            } catch (...) {
                failed(Futures::failureText(std::current_exception()));
            }
        },
        failed);
}

} // namespace

void printSale(qint64 saleId, QObject* context, std::function<void(const QString&)> failed)
{
    printJob([saleId](Connection& c) { return Ops::labelLinesOfSale(c, saleId); }, context,
             std::move(failed));
}

void printLines(const QList<DispensedLine>& lines, QObject* context,
                std::function<void(const QString&)> failed)
{
    printJob([lines](Connection&) { return lines; }, context, std::move(failed));
}

} // namespace DispensingLabels
