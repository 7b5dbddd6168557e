#pragma once

#include <QList>
#include <QPageSize>
#include <QString>
#include <optional>

// The paper receipts are printed on: an A4 sheet, or the roll of an 80 mm or 58 mm thermal
// receipt printer (one continuous page as tall as the receipt).
enum class ReceiptPaper { A4, Roll80, Roll58 };

namespace ReceiptPapers {

// In the order the settings offer them.
QList<ReceiptPaper> all();
// "A4", "80 mm roll", "58 mm roll": the texts of the settings screen.
QString label(ReceiptPaper paper);
// The stored form: "a4", "roll80", "roll58".
QString key(ReceiptPaper paper);
std::optional<ReceiptPaper> fromKey(const QString& key);
bool isRoll(ReceiptPaper paper);
// The paper's width in millimetres.
double widthMm(ReceiptPaper paper);
// A roll longer than this continues on a further page (a printer's driver may refuse longer ones).
inline constexpr double maxRollMm = 2000;
// The page of a receipt on the paper: A4, or the roll's width by the receipt's height.
QPageSize pageSize(ReceiptPaper paper, double rollHeightMm = 200);

} // namespace ReceiptPapers
