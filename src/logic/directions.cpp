#include "logic/directions.h"

#include "database/dispensing_records.h"
#include "database/dispensing_schema.h"

#include <QRegularExpression>
#include <QStringList>
#include <optional>

namespace Directions {

namespace {

// What a dose of a form is given as: "Take" 2 "tablets".
struct Unit {
    const char* verb;
    const char* one;
    const char* many;
    bool countable; // "half a tablet", but "0.5 ml"
};

const Unit tablet{"Take", "tablet", "tablets", true};
const Unit capsule{"Take", "capsule", "capsules", true};
const Unit liquid{"Take", "ml", "ml", false};
const Unit injection{"Inject", "ml", "ml", false};
const Unit topical{"Apply", "application", "applications", true};
const Unit drop{"Instil", "drop", "drops", true};
const Unit puff{"Inhale", "puff", "puffs", true};
const Unit suppository{"Insert", "suppository", "suppositories", true};
const Unit pessary{"Insert", "pessary", "pessaries", true};
const Unit sachet{"Take", "sachet", "sachets", true};
const Unit patch{"Apply", "patch", "patches", true};

struct FormUnit {
    const char* form;
    const Unit* unit;
};
// In the order the drug editor offers them.
const FormUnit formUnits[] = {
    {"Tablet", &tablet},   {"Capsule", &capsule},     {"Syrup", &liquid},  {"Suspension", &liquid},
    {"Solution", &liquid}, {"Injection", &injection}, {"Cream", &topical}, {"Ointment", &topical},
    {"Gel", &topical},     {"Drops", &drop},          {"Inhaler", &puff},  {"Suppository", &suppository},
    {"Pessary", &pessary}, {"Sachet", &sachet},       {"Patch", &patch},
};

// Units a dose may name itself ("2 tabs", "5ml", "2 gtts").
struct NamedUnit {
    const char* word;
    const Unit* unit;
};
const NamedUnit namedUnits[] = {
    {"tab", &tablet},
    {"tabs", &tablet},
    {"tablet", &tablet},
    {"tablets", &tablet},
    {"cap", &capsule},
    {"caps", &capsule},
    {"capsule", &capsule},
    {"capsules", &capsule},
    {"ml", &liquid},
    {"mls", &liquid},
    {"drop", &drop},
    {"drops", &drop},
    {"gtt", &drop},
    {"gtts", &drop},
    {"puff", &puff},
    {"puffs", &puff},
    {"supp", &suppository},
    {"supps", &suppository},
    {"suppository", &suppository},
    {"sachet", &sachet},
    {"sachets", &sachet},
    {"patch", &patch},
    {"patches", &patch},
};

const Unit& unitOfForm(const QString& doseForm)
{
    const QString form = doseForm.trimmed();
    for (const FormUnit& entry : formUnits)
        if (form.compare(QLatin1String(entry.form), Qt::CaseInsensitive) == 0)
            return *entry.unit;
    return tablet;
}

const Unit* namedUnit(const QString& word)
{
    for (const NamedUnit& entry : namedUnits)
        if (word == QLatin1String(entry.word))
            return entry.unit;
    return nullptr;
}

struct Dose {
    QString amount; // "1", "1 to 2", "half a", "0.5"
    bool plural = false;
    const Unit* unit = nullptr; // named in the dose; else the form's
};

QString spoken(const QString& number, const Unit& unit)
{
    if (!unit.countable)
        return number;
    if (number == QLatin1String("1/2") || number == QLatin1String("½") || number == QLatin1String("0.5"))
        return QStringLiteral("half a");
    if (number == QLatin1String("1/4") || number == QLatin1String("¼"))
        return QStringLiteral("a quarter of a");
    if (number == QLatin1String("3/4") || number == QLatin1String("¾"))
        return QStringLiteral("three quarters of a");
    return number;
}

bool isMoreThanOne(const QString& number)
{
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok && value > 1;
}

// The dose the text starts with: the first token, and the second when it names the unit.
std::optional<Dose> readDose(const QStringList& words, qsizetype* used)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d+(?:\\.\\d+)?|[13]/4|1/2|½|¼|¾)(?:-(\\d+(?:\\.\\d+)?))?([a-z]*)$"));
    if (words.isEmpty())
        return std::nullopt;
    const QRegularExpressionMatch match = pattern.match(words[0].toLower());
    if (!match.hasMatch())
        return std::nullopt;
    Dose dose;
    *used = 1;
    const QString suffix = match.captured(3);
    if (!suffix.isEmpty()) {
        dose.unit = namedUnit(suffix);
        if (!dose.unit)
            return std::nullopt; // "3x" or a word that merely starts with a digit
    } else if (words.size() > 1) {
        if (const Unit* unit = namedUnit(words[1].toLower())) {
            dose.unit = unit;
            *used = 2;
        }
    }
    const QString from = match.captured(1);
    const QString to = match.captured(2);
    dose.amount = to.isEmpty() ? from : from + QStringLiteral(" to ") + to;
    dose.plural = !to.isEmpty() || isMoreThanOne(from);
    return dose;
}

QString counted(qint64 count, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

// "x5/7" -> "for 5 days"; "q6h" -> "every 6 hours"; none for any other word.
std::optional<QString> timeWords(const QString& word)
{
    static const QRegularExpression fraction(QStringLiteral("^x?(\\d+)/(7|52|12)$"));
    static const QRegularExpression countedPattern(
        QStringLiteral("^x(\\d+)(d|days?|w|wks?|weeks?|m|months?)?$"));
    static const QRegularExpression interval(QStringLiteral("^(?:q(\\d+)h|(\\d+)-?(?:hrly|hourly))$"));
    if (const auto m = fraction.match(word); m.hasMatch()) {
        const qint64 n = m.captured(1).toLongLong();
        const QString per = m.captured(2);
        if (per == QLatin1String("7"))
            return QStringLiteral("for ") + counted(n, "day", "days");
        if (per == QLatin1String("52"))
            return QStringLiteral("for ") + counted(n, "week", "weeks");
        return QStringLiteral("for ") + counted(n, "month", "months");
    }
    if (const auto m = countedPattern.match(word); m.hasMatch()) {
        const qint64 n = m.captured(1).toLongLong();
        const QChar unit = m.captured(2).isEmpty() ? QLatin1Char('d') : m.captured(2)[0];
        if (unit == QLatin1Char('w'))
            return QStringLiteral("for ") + counted(n, "week", "weeks");
        if (unit == QLatin1Char('m'))
            return QStringLiteral("for ") + counted(n, "month", "months");
        return QStringLiteral("for ") + counted(n, "day", "days");
    }
    if (const auto m = interval.match(word); m.hasMatch()) {
        const qint64 n = (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)).toLongLong();
        return QStringLiteral("every ") + counted(n, "hour", "hours");
    }
    return std::nullopt;
}

} // namespace

const QList<Shorthand>& defaultShorthand()
{
    static const QList<Shorthand> table = [] {
        QList<Shorthand> out;
        for (const DispensingSchema::DefaultShorthand& entry : DispensingSchema::defaultShorthand())
            out.append({QString::fromUtf8(entry.code), QString::fromUtf8(entry.meaning)});
        return out;
    }();
    return table;
}

const QStringList& doseForms()
{
    static const QStringList forms = [] {
        QStringList out;
        for (const FormUnit& entry : formUnits)
            out << QString::fromLatin1(entry.form);
        return out;
    }();
    return forms;
}

QString normalisedCode(const QString& code)
{
    return ShorthandEntry::normalisedCode(code);
}

QString expand(const QString& typed, const QList<Shorthand>& table, const QString& doseForm)
{
    const QStringList words = typed.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    auto meaningOf = [&table](const QString& code) -> std::optional<QString> {
        for (const Shorthand& entry : table)
            if (!code.isEmpty() && normalisedCode(entry.code) == code)
                return entry.meaning;
        return std::nullopt;
    };

    const Unit& formUnit = unitOfForm(doseForm);
    QStringList out;
    qsizetype next = 0;
    bool knownStart = false;
    if (const std::optional<Dose> dose = readDose(words, &next)) {
        const Unit& unit = dose->unit ? *dose->unit : formUnit;
        const Unit& verb = &unit == &liquid && &formUnit == &injection ? formUnit : unit;
        const QString amount = spoken(dose->amount, unit);
        const bool fraction =
            amount.startsWith(QLatin1String("half")) || amount.contains(QLatin1String("quarter"));
        out << QString::fromLatin1(verb.verb) << amount
            << QString::fromLatin1(dose->plural && !fraction ? unit.many : unit.one);
        knownStart = true;
    }
    bool first = next == 0;
    for (qsizetype i = next; i < words.size(); ++i) {
        const QString& word = words[i];
        // A word may carry a comma or a full stop after it: "bd," reads as "bd".
        QString trailing;
        QString bare = word;
        while (!bare.isEmpty() && (bare.endsWith(QLatin1Char(',')) || bare.endsWith(QLatin1Char(';')))) {
            trailing.prepend(bare.back());
            bare.chop(1);
        }
        const QString code = normalisedCode(bare);
        std::optional<QString> meaning;
        if (code == QLatin1String("x") && i + 1 < words.size()) {
            // "x 5/7": the duration in the next word
            if (const auto time = timeWords(QLatin1Char('x') + normalisedCode(words[i + 1]))) {
                out << *time;
                ++i;
                first = false;
                continue;
            }
        }
        meaning = timeWords(code);
        if (!meaning)
            meaning = meaningOf(code);
        if (first && meaning && !knownStart)
            out << QString::fromLatin1(formUnit.verb);
        out << (meaning ? *meaning + trailing : word);
        first = false;
    }
    QString text = out.join(QLatin1Char(' '));
    text[0] = text[0].toUpper();
    return text;
}

} // namespace Directions
