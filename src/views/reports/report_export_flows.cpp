#include "views/reports/report_export_flows.h"

#include "database/database_error.h"
#include "documents/report_export.h"
#include "documents/table_report_document.h"
#include "services/app_context.h"
#include "util/console.h"
#include "util/formatting.h"
#include "views/navigator.h"
#include "views/reports/report_section.h"
#include "widgets/message_bar.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QWidget>

namespace export_flows {
namespace {

const QString excelPrefix = QStringLiteral("Error exporting Excel: ");
const QString pdfPrefix = QStringLiteral("Error exporting PDF: ");

bool stillShown(const QPointer<QWidget>& view)
{
    return view && !Navigator::isRetired(view);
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

QList<QStringList> textRows(const QList<ReportRow>& rows)
{
    QList<QStringList> texts;
    texts.reserve(rows.size());
    for (const ReportRow& row : rows) {
        QStringList line;
        line.reserve(row.size());
        for (const ReportCell& cell : row) {
            if (const auto* text = std::get_if<QString>(&cell))
                line.append(*text);
            else if (const auto* count = std::get_if<qint64>(&cell))
                line.append(QString::number(*count));
            else
                line.append(fmt::shortestDouble(std::get<double>(cell)));
        }
        texts.append(std::move(line));
    }
    return texts;
}

void workbook(QWidget* view, ExportIndicator* indicator, QFuture<ReportTable> table, const ExportNames& names)
{
    const QPointer<QWidget> guard(view);
    auto ticket = std::make_shared<IndicatorTicket>(indicator);
    table
        .then(view,
              [guard, ticket, names](const ReportTable& rows) {
                  if (!stillShown(guard)) {
                      ticket->end();
                      return;
                  }
                  auto* watcher = new QFutureWatcher<QByteArray>(guard);
                  QObject::connect(watcher, &QFutureWatcherBase::progressValueChanged, guard,
                                   [ticket, watcher](int done) {
                                       if (ExportIndicator* shown = ticket->indicator())
                                           shown->setProgress(done, watcher->progressMaximum());
                                   });
                  QObject::connect(watcher, &QFutureWatcherBase::finished, guard, [guard, ticket, watcher, names] {
                      watcher->deleteLater();
                      ticket->end();
                      QByteArray bytes;
                      try {
                          bytes = watcher->result();
                      } catch (...) {
                          return; // the builder has written its console line
                      }
                      if (!stillShown(guard))
                          return;
                      std::optional<QString> path;
                      try {
                          path = reportExport::saveWorkbook(AppContext::instance().fileDialogs(),
                                                            names.saveDialogTitle, names.fileName, bytes);
                      } catch (...) {
                          return; // written to the console by the flow
                      }
                      if (path && stillShown(guard))
                          MessageBar::show(guard, QStringLiteral("Report saved to ") + *path);
                  });
                  watcher->setFuture(reportExport::buildWorkbookAsync(
                      XlsxReport(names.sheetName, rows.header, rows.rows)));
              })
        .onFailed(view, [ticket](const std::exception& e) {
            console::line(excelPrefix + errorText(e));
            ticket->end();
        });
}

void pdfTable(QWidget* view, ExportIndicator* indicator, QFuture<ReportTable> table, const PdfTable& pdf)
{
    const QPointer<QWidget> guard(view);
    auto ticket = std::make_shared<IndicatorTicket>(indicator);
    table
        .then(QtFuture::Launch::Async,
              [pdf](const ReportTable& rows) -> std::shared_ptr<const PrintableDocument> {
                  auto document = std::make_shared<TableReportDocument>(pdf.title, pdf.line, rows.header,
                                                                        textRows(rows.rows));
                  for (int column : pdf.rightAligned)
                      document->setColumnAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
                  return document;
              })
        .then(view,
              [guard, ticket, jobName = pdf.jobName](std::shared_ptr<const PrintableDocument> document) {
                  ticket->end();
                  if (stillShown(guard))
                      pdfDocument(guard, std::move(document), jobName);
              })
        .onFailed(view, [ticket](const std::exception& e) {
            console::line(pdfPrefix + errorText(e));
            ticket->end();
        });
}

void pdfDocument(QWidget* view, std::shared_ptr<const PrintableDocument> document, const QString& jobName)
{
    if (!stillShown(view))
        return;
    // The service's outcome is not examined; a failure has its console line from the flow.
    reportExport::exportPdf(AppContext::instance().printService(), jobName, std::move(document));
}

} // namespace export_flows
