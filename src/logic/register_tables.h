#pragma once

#include "database/operations_registers.h"
#include "documents/register_document.h"
#include "documents/xlsx_report.h"

#include <QDate>

// The two registers as tables: the same columns on screen, in the printed register and in the
// workbook, so that an inspector reads the same book wherever it is shown.
namespace RegisterTables {

// A page of the classified drugs book: date, particulars, received, issued, balance, patient,
// prescriber, prescription number, user; the opening and closing balances around it.
RegisterSection bookSection(const DrugRegisterPage& page);
// The prescription register of the period (one drug's entries or all).
RegisterSection prescriptionSection(const QList<PrescriptionRegisterEntry>& entries, const QString& title);

// The period as the register's heading says it: "1 January 2027 to 31 January 2027".
QString periodLine(const QDate& from, const QDate& to);
// The workbook of a section: its heading row and rows, balances as numbers.
XlsxReport workbookOf(const RegisterSection& section);

} // namespace RegisterTables
