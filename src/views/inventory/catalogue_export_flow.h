#pragma once

#include "database/drug_filter.h"

#include <optional>

class QWidget;

// Exporting the drug catalogue from the inventory screen: the drugs are read on the database
// worker, narrowed by the screen's search and category when a filter is given, written as a
// workbook or CSV file off the interface thread, then saved where the user chooses. The message
// bar says where the file went, or why it could not be written.
namespace CatalogueExportFlow {

enum class Format { Xlsx, Csv };

void start(QWidget* from, Format format, const std::optional<DrugFilter>& filter);

} // namespace CatalogueExportFlow
