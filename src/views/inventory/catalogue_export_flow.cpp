#include "views/inventory/catalogue_export_flow.h"

#include "database/app_database.h"
#include "documents/export_names.h"
#include "documents/report_export.h"
#include "platform/file_dialogs.h"
#include "services/app_context.h"
#include "services/catalogue_export.h"
#include "util/clock.h"
#include "util/futures.h"
#include "widgets/message_bar.h"

#include <QWidget>

namespace CatalogueExportFlow {
namespace {

struct Catalogue {
    QList<Drug> drugs;
    QList<DrugCategory> categories;
    PickLists picks;
};

const QString errorPrefix = QStringLiteral("Error exporting drugs: ");

} // namespace

void start(QWidget* from, Format format, const std::optional<DrugFilter>& filter)
{
    AppDatabase& database = AppContext::instance().database();
    auto read = database.run([](Connection& c) {
        return Catalogue{Ops::getAllDrugs(c), Ops::getAllCategories(c), Ops::pickLists(c, Drug::table())};
    });
    Futures::observe(
        read, from,
        [from, format, filter](const Catalogue& catalogue) {
            // Narrowing and writing happen on the pool: a large catalogue never stalls the window.
            auto build = Futures::onPool([catalogue, format, filter] {
                QList<Drug> drugs;
                if (filter) {
                    for (const Drug& drug : catalogue.drugs) {
                        if (drugMatches(drug, *filter))
                            drugs.append(drug);
                    }
                } else {
                    drugs = catalogue.drugs;
                }
                return format == Format::Csv
                           ? CatalogueExport::csv(drugs, catalogue.categories, catalogue.picks)
                           : CatalogueExport::workbook(drugs, catalogue.categories, catalogue.picks)
                                 .toBytes();
            });
            Futures::observe(
                build, from,
                [from, format](const QByteArray& bytes) {
                    const QString suffix =
                        format == Format::Csv ? QStringLiteral("csv") : QStringLiteral("xlsx");
                    const QString filterText = format == Format::Csv ? QStringLiteral("CSV File (*.csv)")
                                                                     : ExportNames::xlsxFilter();
                    const auto path = AppContext::instance().fileDialogs().saveFile(
                        QStringLiteral("Export Drugs"), CatalogueExport::fileName(Clock::today(), suffix),
                        filterText);
                    if (!path)
                        return;
                    try {
                        ReportExport::writeFile(*path, bytes);
                    } catch (const std::exception& e) {
                        MessageBar::show(from, errorPrefix + QString::fromStdString(e.what()),
                                         MessageBar::Kind::Error);
                        return;
                    }
                    MessageBar::show(from, QStringLiteral("Drugs exported to ") + *path,
                                     MessageBar::Kind::Success);
                },
                [from](const QString& error) {
                    MessageBar::show(from, errorPrefix + error, MessageBar::Kind::Error);
                });
        },
        [from](const QString& error) {
            MessageBar::show(from, errorPrefix + error, MessageBar::Kind::Error);
        });
}

} // namespace CatalogueExportFlow
