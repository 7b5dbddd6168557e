#include "views/reports/report_export_flows.h"

#include "database/database_error.h"
#include "documents/export_error.h"
#include "documents/report_export.h"
#include "documents/table_report_document.h"
#include "documents/work_progress.h"
#include "services/app_context.h"
#include "services/settings_service.h"
#include "util/console.h"
#include "util/formatting.h"
#include "util/futures.h"
#include "util/memory.h"
#include "views/navigator.h"
#include "views/reports/report_section.h"
#include "widgets/message_bar.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QPromise>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QWidget>

namespace ExportFlows {
namespace {

const QString excelPrefix = QStringLiteral("Error exporting Excel: ");
const QString pdfPrefix = QStringLiteral("Error exporting PDF: ");

bool stillShown(const QPointer<QWidget>& view)
{
    return view && !Navigator::isRetired(view);
}

// A failed export says so in the window of the view that started it, while that view is shown.
void showFailure(const QPointer<QWidget>& view, const QString& reason)
{
    if (stillShown(view))
        MessageBar::show(view, QStringLiteral("Error exporting report: ") + reason, MessageBar::Kind::Error);
}

// Ends the indicator's share of one export exactly once, whichever way the flow ends.
class IndicatorTicket {
public:
    explicit IndicatorTicket(ExportIndicator* indicator) : m_indicator(indicator)
    {
        if (m_indicator)
            m_indicator->begin();
    }
    void end()
    {
        if (m_indicator && !m_ended)
            m_indicator->end();
        m_ended = true;
    }
    ExportIndicator* indicator() const { return m_indicator; }

private:
    QPointer<ExportIndicator> m_indicator;
    bool m_ended = false;
};

} // namespace

QStringList textCells(const ReportRow& row)
{
    QStringList line;
    line.reserve(row.size());
    for (const ReportCell& cell : row) {
        if (const auto* text = std::get_if<QString>(&cell))
            line.append(*text);
        else if (const auto* count = std::get_if<qint64>(&cell))
            line.append(QString::number(*count));
        else
            line.append(Fmt::shortestDouble(std::get<double>(cell)));
    }
    return line;
}

QList<QStringList> textRows(const QList<ReportRow>& rows)
{
    QList<QStringList> texts;
    texts.reserve(rows.size());
    for (const ReportRow& row : rows)
        texts.append(textCells(row));
    return texts;
}

namespace {

// Runs the work on a pool thread with its progress in the indicator; `done` gets the result on
// the view's thread while the view is shown. Leaving the view stops the work at the next slice.
template <class T>
void inBackground(QWidget* view, ExportIndicator* indicator, const QString& errorPrefix,
                  std::function<T(WorkProgress&, QPromise<T>&)> work, std::function<void(const T&)> done)
{
    const QPointer<QWidget> guard(view);
    auto ticket = std::make_shared<IndicatorTicket>(indicator);
    auto progress = std::make_shared<WorkProgress>();
    QObject::connect(view, &QObject::destroyed, [progress] { progress->cancel(); });
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    auto failure = std::make_shared<QString>(); // written by the pool thread before finish()
    auto* watcher = new QFutureWatcher<T>(view);
    QObject::connect(watcher, &QFutureWatcherBase::progressValueChanged, view, [ticket, watcher](int value) {
        if (ExportIndicator* shown = ticket->indicator())
            shown->setProgress(value, watcher->progressMaximum());
    });
    QObject::connect(watcher, &QFutureWatcherBase::finished, view, [guard, ticket, watcher, done, failure] {
        watcher->deleteLater();
        ticket->end();
        if (watcher->future().resultCount() == 0) {
            if (!failure->isEmpty())
                showFailure(guard, *failure);
            return; // failed or stopped
        }
        if (stillShown(guard))
            done(watcher->result());
    });
    watcher->setFuture(promise->future());
    QThreadPool::globalInstance()->start([promise, progress, work, errorPrefix, failure] {
        try {
            promise->addResult(work(*progress, *promise));
        } catch (const WorkCancelled&) {
        } catch (const std::exception& e) {
            *failure = errorText(e);
            Console::line(errorPrefix + *failure);
        }
        promise->finish();
        releaseFreedMemory(); // the slices are gone: give their memory back
    });
}

// A workbook built in a private temporary folder, removed with it.
struct BuiltWorkbook {
    std::unique_ptr<QTemporaryDir> folder = std::make_unique<QTemporaryDir>();
    QString path;
};

} // namespace

void workbook(QWidget* view, ExportIndicator* indicator, std::shared_ptr<ReportExports::RowSource> rows,
              const ExportNames& names)
{
    using Built = std::shared_ptr<BuiltWorkbook>;
    const QPointer<QWidget> guard(view);
    inBackground<Built>(
        view, indicator, excelPrefix,
        [rows, names](WorkProgress& progress, QPromise<Built>& promise) {
            auto built = std::make_shared<BuiltWorkbook>();
            if (!built->folder->isValid())
                throw ExportError(QStringLiteral("Cannot create a temporary folder: ") +
                                  built->folder->errorString());
            built->path = built->folder->filePath(QStringLiteral("report.xlsx"));
            const qint64 total = rows->count();
            promise.setProgressRange(0, int(std::min<qint64>(total, INT_MAX)));
            XlsxReportWriter writer(built->path, names.sheetName, rows->header());
            for (QList<ReportRow> slice = rows->next(); !slice.isEmpty(); slice = rows->next()) {
                for (const ReportRow& row : std::as_const(slice))
                    writer.addRow(row);
                promise.setProgressValue(int(std::min<qint64>(writer.rowCount(), INT_MAX)));
                progress.throwIfCancelled();
            }
            writer.finish();
            return built;
        },
        [guard, names](const Built& built) {
            std::optional<QString> path;
            try {
                path = ReportExport::saveWorkbookFile(AppContext::instance().fileDialogs(),
                                                      names.saveDialogTitle, names.fileName, built->path);
            } catch (const std::exception& e) {
                showFailure(guard, errorText(e)); // and the console line of the flow
                return;
            }
            if (path && stillShown(guard))
                MessageBar::show(guard, QStringLiteral("Report saved to ") + *path);
        });
}

void pdfTable(QWidget* view, ExportIndicator* indicator, std::shared_ptr<ReportExports::RowSource> rows,
              const PdfTable& pdf)
{
    using Document = std::shared_ptr<const PrintableDocument>;
    const QPointer<QWidget> guard(view);
    const CompanySettings& company = AppContext::instance().settings().company();
    const ReportLetterhead letterhead{company.companyName, company.address};
    inBackground<Document>(
        view, indicator, pdfPrefix,
        [rows, pdf, letterhead](WorkProgress& progress, QPromise<Document>& promise) -> Document {
            const QStringList header = rows->header();
            const qint64 total = rows->count();
            promise.setProgressRange(0, int(std::min<qint64>(total, INT_MAX)));
            auto table = std::make_shared<TextTable>(int(header.size()));
            for (QList<ReportRow> slice = rows->next(); !slice.isEmpty(); slice = rows->next()) {
                for (const ReportRow& row : std::as_const(slice))
                    table->append(textCells(row));
                promise.setProgressValue(int(std::min<qint64>(table->rowCount(), INT_MAX)));
                progress.throwIfCancelled();
            }
            auto document =
                std::make_shared<TableReportDocument>(pdf.title, pdf.line, header, std::move(table));
            for (int column : pdf.rightAligned)
                document->setColumnAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
            document->setLandscape(pdf.landscape);
            document->setLetterhead(letterhead);
            document->setTotals(pdf.totals);
            return document;
        },
        [guard, jobName = pdf.jobName](const Document& document) { pdfDocument(guard, document, jobName); });
}

void pdfDocument(QWidget* view, std::shared_ptr<const PrintableDocument> document, const QString& jobName)
{
    if (!stillShown(view))
        return;
    const QPointer<QWidget> guard(view);
    Futures::observe(
        ReportExport::exportPdf(AppContext::instance().printService(), jobName, std::move(document)), view,
        [] {}, [guard](const QString& error) { showFailure(guard, error); });
}

} // namespace ExportFlows
