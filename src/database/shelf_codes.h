#pragma once

#include <QString>
#include <optional>

// The pharmacy's own barcodes for drugs that came without one: "QP" and the drug's id in at least
// six digits ("QP000042"). Written to the drug's barcode field, printed on its shelf label as
// Code 128 and read back by the counter's scanner like any other barcode.
namespace ShelfCodes {

inline const QString prefix = QStringLiteral("QP");
inline constexpr int digits = 6;

QString codeFor(qint64 drugId);
// The drug id an internal code stands for; none for any other text (a maker's EAN, "QP12a" ...).
std::optional<qint64> drugIdOf(const QString& code);
// A barcode field that holds nothing a scanner could read (NULL, empty or only spaces).
bool isBlank(const std::optional<QString>& barcode);

} // namespace ShelfCodes
