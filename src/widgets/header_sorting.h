#pragma once

#include <initializer_list>

class QTableView;

namespace HeaderSorting {

// Lets the user sort the table by clicking a column heading: a first click sorts ascending, a
// second descending, a third returns to the table's own order (the model's sort with column -1).
// Clicks on the headings of `fixedColumns` (e.g. the row actions) sort nothing. The table keeps
// its own order until the first click.
void enable(QTableView* table, std::initializer_list<int> fixedColumns = {});

} // namespace HeaderSorting
