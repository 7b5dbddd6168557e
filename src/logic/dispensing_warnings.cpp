#include "logic/dispensing_warnings.h"

#include <QRegularExpression>

namespace DispensingWarnings {

QStringList namesOf(const QString& list)
{
    QStringList out;
    for (const QString& part : list.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed().toLower();
        if (!name.isEmpty() && !out.contains(name))
            out << name;
    }
    return out;
}

QStringList allergyWarnings(const QString& patientAllergies, const QList<Line>& lines)
{
    QStringList out;
    const QStringList allergies = namesOf(patientAllergies);
    for (const Line& line : lines) {
        const QStringList classes = namesOf(line.allergyClasses);
        const QStringList words = line.genericName.toLower().split(
            QRegularExpression(QStringLiteral("[^\\w-]+")), Qt::SkipEmptyParts);
        for (const QString& allergy : allergies) {
            if (!classes.contains(allergy) && !words.contains(allergy))
                continue;
            const QString warning = QStringLiteral("Allergy: the patient is allergic to %1 and %2 matches it")
                                        .arg(allergy, line.drugName);
            if (!out.contains(warning))
                out << warning;
        }
    }
    return out;
}

QStringList interactionWarnings(const QList<Line>& lines)
{
    QStringList out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList groups = namesOf(lines[i].interactionGroups);
        for (qsizetype j = i + 1; j < lines.size(); ++j) {
            if (lines[j].drugName.compare(lines[i].drugName, Qt::CaseInsensitive) == 0)
                continue; // two batches of one drug
            for (const QString& group : namesOf(lines[j].interactionGroups)) {
                if (!groups.contains(group))
                    continue;
                const QString warning = QStringLiteral("Interaction: %1 and %2 are both in the group %3")
                                            .arg(lines[i].drugName, lines[j].drugName, group);
                if (!out.contains(warning))
                    out << warning;
            }
        }
    }
    return out;
}

} // namespace DispensingWarnings
