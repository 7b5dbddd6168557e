#pragma once

#include "database/operations_dispensing.h"
#include "documents/dispensing_label_document.h"

#include <QObject>
#include <functional>
#include <memory>

// Dispensing labels as the pharmacy prints them: one per dispensed line that has directions, with
// the pharmacy's name and phone from the company settings, on the label paper chosen once (the
// system setting "dispensingLabelPaper"; a 50 x 30 mm label when none is chosen), through the print
// preview, whose Print... proposes the label printer ("dispensingLabelPrinter").
namespace DispensingLabels {

inline const QString paperSetting = QStringLiteral("dispensingLabelPaper");
inline const QString printerSetting = QStringLiteral("dispensingLabelPrinter");

// The labels of the lines, those without directions left out.
QList<DispensingLabel> labelsOf(const QList<DispensedLine>& lines, const QString& pharmacyName,
                                const QString& pharmacyPhone);
// The document of the lines' labels on the paper; none when no line has directions.
std::shared_ptr<const DispensingLabelDocument> document(const QList<DispensedLine>& lines, LabelPaper paper);
// Reads the sale's lines, then shows their labels in the preview (nothing when the sale has no
// label), while `context` lives; a failure is told to `failed`.
void printSale(qint64 saleId, QObject* context, std::function<void(const QString&)> failed);
// The same for lines already read: a label reprinted from a patient's history.
void printLines(const QList<DispensedLine>& lines, QObject* context,
                std::function<void(const QString&)> failed);

} // namespace DispensingLabels
