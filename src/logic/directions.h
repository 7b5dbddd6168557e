#pragma once

#include <QList>
#include <QString>

// Directions for use as prescribers write them ("1 tds x5/7") and as the label says them ("Take 1
// tablet three times a day for 5 days").
//
// The words come from an editable table of shorthand (frequencies, routes, timings: od, bd, tds,
// nocte, prn, po, pc, ...), kept by the pharmacy; the grammar around them is fixed:
// - a dose at the start ("1", "2", "1/2", "½", "1-2", "5ml", "2 tabs") becomes the dose form's verb
//   and unit ("Take 2 tablets", "Take 5 ml", "Instil 2 drops", "Apply"), the unit from the drug's
//   dose form unless the dose names its own;
// - a duration ("x5/7", "x 2/52", "x1/12", "x5d") becomes "for 5 days", "for 2 weeks", "for 1 month";
// - an interval ("q6h", "6hrly", "6-hourly") becomes "every 6 hours";
// - anything else is kept as typed, so that directions written out in full stay as they were.
// A text that starts with shorthand but no dose gets the verb alone ("bd" on a cream: "Apply twice
// a day"). Case and dots do not matter ("T.D.S." is "tds").
namespace Directions {

struct Shorthand {
    QString code;    // as typed, compared without case and dots: "tds"
    QString meaning; // "three times a day"

    bool operator==(const Shorthand&) const = default;
};

// The shorthand a new pharmacy starts with: the abbreviations of British-style prescribing used in
// East Africa.
const QList<Shorthand>& defaultShorthand();

// The dose forms a drug may have, as the drug editor offers them ("Tablet", "Syrup", ...).
const QStringList& doseForms();

// The directions in full words for a drug of the dose form `doseForm` (any text; an unknown or empty
// one reads as tablets). Empty for an empty text.
QString expand(const QString& typed, const QList<Shorthand>& table, const QString& doseForm);

// The code as the table compares it: lower case, dots and blanks around it dropped.
QString normalisedCode(const QString& code);

} // namespace Directions
