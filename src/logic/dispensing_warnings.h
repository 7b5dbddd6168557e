#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The till's warnings before a sale is dispensed. The pharmacy enters the facts itself (no
// licensed data set is shipped): a drug's allergy classes and interaction groups, a patient's
// allergies, each a list separated by commas. Names are compared without case and the blanks
// around them.
namespace DispensingWarnings {

struct Line {
    QString drugName;
    QString genericName;
    QString allergyClasses;    // "Penicillins, Beta-lactams"
    QString interactionGroups; // "Anticoagulants, NSAIDs"
};

// One sentence per allergy of the patient that a line matches: an allergy class of the drug, or
// a word of its generic name ("Penicillin" allergy, "Amoxicillin" is not matched; "Penicillin V" is).
QStringList allergyWarnings(const QString& patientAllergies, const QList<Line>& lines);
// One sentence per interaction group that two lines of different drugs share.
QStringList interactionWarnings(const QList<Line>& lines);

// The names of a list separated by commas or semicolons, trimmed, in lower case, none empty.
QStringList namesOf(const QString& list);

} // namespace DispensingWarnings
