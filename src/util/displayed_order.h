#pragma once

#include <QCollator>
#include <QString>
#include <optional>

// The order of two texts as a table shows them, as a person sorting the column expects: amounts
// ("UGX 12,500"), counts ("1,204"), decimals and percentages ("12.5%") by value; dates and times
// ("05/03/2026", "05/03/2026 14:30") by date; any other text alphabetically, ignoring case, with
// runs of digits compared as numbers ("Shelf 9" before "Shelf 10"). Empty cells come first.
namespace DisplayedOrder {

// Negative, zero or positive as a sorts before, with or after b.
int compare(const QString& a, const QString& b);

// The value of a cell that shows an amount, a count or a percentage; nothing for other text.
std::optional<double> numberShown(const QString& text);

// How texts are ordered (case ignored, digits as numbers); its sort keys sort long lists fast.
const QCollator& textCollator();

} // namespace DisplayedOrder
