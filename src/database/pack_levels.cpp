#include "database/pack_levels.h"

#include "util/formatting.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using Column = Drug::Column;

constexpr int firstPackColumn = int(Column::pack1Name);
static_assert(int(Column::pack2Name) - int(Column::pack1Name) == PackLevels::fieldsPerPack &&
                  int(Column::pack3Name) - int(Column::pack2Name) == PackLevels::fieldsPerPack &&
                  int(Column::pack1Markup) - int(Column::pack1Name) == PackLevels::fieldsPerPack - 1,
              "each pack's fields follow one another in the drug's field list");

enum Field { Name, Size, Barcode, Price, Markup };

int columnOf(int pack, Field field)
{
    return firstPackColumn + (pack - 1) * PackLevels::fieldsPerPack + field;
}

// A pack's fields as a row or a partial record holds them (absent and NULL alike: empty).
struct StoredPack {
    int number = 0;
    QString name; // trimmed
    std::optional<qint64> size;
    std::optional<QString> barcode; // trimmed, none when blank
    std::optional<double> price;
    std::optional<double> markup;

    bool isFilled() const { return !name.isEmpty() || size || barcode || price || markup; }
    bool isUsable() const { return !name.isEmpty() && size && *size >= 2; }
};

using FieldReader = std::function<QVariant(int column)>;

StoredPack storedPack(int number, const FieldReader& field)
{
    auto value = [&](Field f) { return field(columnOf(number, f)); };
    StoredPack pack;
    pack.number = number;
    pack.name = value(Name).toString().trimmed();
    if (const QVariant size = value(Size); !size.isNull())
        pack.size = size.toLongLong();
    if (const QString code = value(Barcode).toString().trimmed(); !code.isEmpty())
        pack.barcode = code;
    if (const QVariant price = value(Price); !price.isNull())
        pack.price = price.toDouble();
    if (const QVariant markup = value(Markup); !markup.isNull())
        pack.markup = markup.toDouble();
    return pack;
}

FieldReader readerOf(const DrugsCompanion& drug)
{
    const FieldValues values = drug.values();
    return [values](int column) { return values.value(column).value_or(QVariant()); };
}

// The forms of a unit's name that a typed quantity may use: the name, its plural, its short form.
QStringList spellings(const QString& name)
{
    const QString lower = name.trimmed().toLower();
    const QString shortName = Units::shortName(lower);
    QStringList out{lower, Units::plural(lower), shortName, shortName + QLatin1Char('s')};
    out.removeDuplicates();
    return out;
}

bool sameUnit(const QString& a, const QString& b)
{
    const QStringList forms = spellings(a);
    const QStringList others = spellings(b);
    return std::any_of(others.cbegin(), others.cend(),
                       [&](const QString& form) { return forms.contains(form); });
}

} // namespace

PackLevels::PackLevels() : m_levels{PackLevel{0, QStringLiteral("piece"), 1, std::nullopt, 0, std::nullopt}}
{
}

PackLevels PackLevels::of(const Drug& drug)
{
    PackLevels out;
    out.m_levels = {PackLevel{0, drug.unit, 1, drug.barcode, drug.sellingPrice, std::nullopt}};
    const FieldReader field = [&drug](int column) { return drug.fieldValue(column); };
    for (int number = 1; number <= maxPacks; ++number) {
        const StoredPack pack = storedPack(number, field);
        // A level counts only on top of the one below it and larger than it: what PackRules
        // refuses in a new row cannot confuse the counting of a row written otherwise.
        if (!pack.isUsable() || *pack.size <= out.m_levels.last().size)
            break;
        out.m_levels.append(
            PackLevel{number, pack.name, *pack.size, pack.barcode, pack.price.value_or(0), pack.markup});
    }
    return out;
}

const PackLevel* PackLevels::level(int number) const
{
    for (const PackLevel& level : m_levels)
        if (level.level == number)
            return &level;
    return nullptr;
}

QString PackLevels::baseUnits(qint64 count) const
{
    return hasPacks() ? QStringLiteral("%1 %2").arg(count).arg(Units::shortName(base().name))
                      : QString::number(count);
}

QString PackLevels::breakdown(qint64 baseUnits) const
{
    return withEquivalent(baseUnits).section(QStringLiteral(" = "), -1);
}

QString PackLevels::withEquivalent(qint64 baseUnits, bool sign) const
{
    const QString prefix = baseUnits < 0           ? QStringLiteral("-")
                           : sign && baseUnits > 0 ? QStringLiteral("+")
                                                   : QString();
    if (!hasPacks())
        return prefix + QString::number(std::abs(baseUnits));
    qint64 rest = std::abs(baseUnits);
    const QString figure = prefix + QStringLiteral("%1 %2").arg(rest).arg(Units::shortName(base().name));
    if (rest < m_levels[1].size)
        return figure;
    QStringList parts;
    for (qsizetype i = m_levels.size() - 1; i >= 0; --i) {
        const qint64 count = rest / m_levels[i].size;
        rest -= count * m_levels[i].size;
        if (count > 0)
            parts << prefix + QStringLiteral("%1 %2").arg(count).arg(Units::shortName(m_levels[i].name));
    }
    return figure + QStringLiteral(" = ") + parts.join(QLatin1Char(' '));
}

std::variant<qint64, QString> PackLevels::read(const QString& text, int defaultLevel) const
{
    const PackLevel* fallback = level(defaultLevel);
    if (!fallback)
        fallback = &base();
    if (text.trimmed().isEmpty())
        return QStringLiteral("Enter a quantity");
    QStringList names;
    for (const PackLevel& level : m_levels)
        names << Units::shortName(level.name);

    qint64 total = 0;
    qsizetype i = 0;
    const qsizetype end = text.size();
    auto skipBetween = [&] {
        while (i < end && (text[i].isSpace() || text[i] == QLatin1Char('+')))
            ++i;
    };
    skipBetween();
    while (i < end) {
        const qsizetype numberStart = i;
        while (i < end && (text[i].isDigit() || text[i] == QLatin1Char(',')))
            ++i;
        const QString figure = text.mid(numberStart, i - numberStart);
        if (i < end && (text[i] == QLatin1Char('.') || text[i] == QLatin1Char('-')))
            return QStringLiteral("Enter whole numbers of units");
        while (i < end && text[i].isSpace())
            ++i;
        const qsizetype wordStart = i;
        while (i < end && text[i].isLetter())
            ++i;
        const QString word = text.mid(wordStart, i - wordStart).toLower();
        if (figure.isEmpty()) {
            if (word.isEmpty())
                return QStringLiteral("Enter whole numbers of units");
            return QStringLiteral("Put a number before \"%1\"").arg(word);
        }
        const std::optional<qint64> count = Fmt::readWhole(figure);
        if (!count)
            return QStringLiteral("Enter whole numbers of units");
        const PackLevel* unit = fallback;
        if (!word.isEmpty()) {
            const auto named = std::find_if(m_levels.cbegin(), m_levels.cend(), [&](const PackLevel& level) {
                return spellings(level.name).contains(word);
            });
            if (named == m_levels.cend())
                return QStringLiteral("\"%1\" is not a unit of this drug: use %2")
                    .arg(word, names.join(QStringLiteral(", ")));
            unit = &*named;
        }
        qint64 units = 0;
        if (__builtin_mul_overflow(*count, unit->size, &units) ||
            __builtin_add_overflow(total, units, &total))
            return QStringLiteral("The quantity is too large");
        skipBetween();
    }
    return total;
}

namespace Units {

QString shortName(const QString& unit)
{
    static const QList<QPair<QString, QString>> shortForms{
        {QStringLiteral("tablet"), QStringLiteral("tab")},
        {QStringLiteral("capsule"), QStringLiteral("cap")},
        {QStringLiteral("piece"), QStringLiteral("pc")},
        {QStringLiteral("ampoule"), QStringLiteral("amp")},
        {QStringLiteral("millilitre"), QStringLiteral("ml")},
        {QStringLiteral("milliliter"), QStringLiteral("ml")}};
    const QString trimmed = unit.trimmed();
    for (const auto& [name, shortForm] : shortForms)
        if (trimmed.compare(name, Qt::CaseInsensitive) == 0)
            return shortForm;
    return trimmed;
}

QString plural(const QString& name)
{
    const QString lower = name.toLower();
    if (lower.isEmpty() || lower == QLatin1String("ml") || lower == QLatin1String("pc"))
        return name;
    for (const char* ending : {"s", "x", "z", "ch", "sh"})
        if (lower.endsWith(QLatin1String(ending)))
            return name + QStringLiteral("es");
    if (lower.size() > 1 && lower.endsWith(QLatin1Char('y')) &&
        !QStringLiteral("aeiou").contains(lower[lower.size() - 2]))
        return name.chopped(1) + QStringLiteral("ies");
    return name + QLatin1Char('s');
}

QString counted(qint64 count, const QString& name)
{
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? name : plural(name));
}

qint64 soldUnitSize(const SaleItem& item)
{
    if (item.packName && item.packSize && *item.packSize > 1 && item.quantity % *item.packSize == 0)
        return *item.packSize;
    return 1;
}

QString lineQuantity(qint64 baseUnits, const std::optional<QString>& unit,
                     const std::optional<QString>& packName, const std::optional<qint64>& packSize)
{
    if (!unit)
        return QString::number(baseUnits);
    const QString base = QStringLiteral("%1 %2").arg(baseUnits).arg(shortName(*unit));
    if (!packName || !packSize || *packSize < 2 || baseUnits % *packSize != 0)
        return base;
    return counted(baseUnits / *packSize, *packName) + QStringLiteral(" (") + base + QLatin1Char(')');
}

} // namespace Units

namespace PackPrices {

double rounded(double amount, qint64 step)
{
    if (step <= 0)
        return std::round(amount * 100) / 100;
    return std::round(amount / double(step)) * double(step);
}

double derived(double basePrice, qint64 size, double markup, qint64 step)
{
    return rounded(basePrice * double(size) * (1 + markup / 100), step);
}

void follow(DrugsCompanion& drug, qint64 step)
{
    if (!drug.sellingPrice)
        return;
    FieldValues values = drug.values();
    const FieldReader field = readerOf(drug);
    for (int number = 1; number <= PackLevels::maxPacks; ++number) {
        const StoredPack pack = storedPack(number, field);
        if (pack.markup && pack.size)
            values[columnOf(number, Price)] =
                QVariant(derived(*drug.sellingPrice, *pack.size, *pack.markup, step));
    }
    drug = DrugsCompanion::fromValues(values);
}

} // namespace PackPrices

namespace PackRules {

QList<Problem> problems(const DrugsCompanion& drug)
{
    QList<Problem> out;
    const FieldReader field = readerOf(drug);
    const QString unit = drug.unit.value_or(QStringLiteral("piece")).trimmed();
    const QString units = Units::plural(unit);
    QStringList names{unit};
    QList<std::pair<QString, QString>> barcodes; // (code, whose)
    if (drug.barcode && *drug.barcode && !(*drug.barcode)->trimmed().isEmpty())
        barcodes.append({(*drug.barcode)->trimmed(), QStringLiteral("drug's own barcode")});
    std::optional<StoredPack> below;
    bool belowFilled = true;
    for (int number = 1; number <= PackLevels::maxPacks; ++number) {
        const StoredPack pack = storedPack(number, field);
        if (!pack.isFilled()) {
            belowFilled = false;
            continue;
        }
        if (!belowFilled)
            out.append({columnOf(number, Name), QStringLiteral("Fill in Pack %1 first").arg(number - 1)});
        if (pack.name.isEmpty())
            out.append({columnOf(number, Name), QStringLiteral("Name the pack, e.g. strip or box")});
        else if (std::any_of(names.cbegin(), names.cend(),
                             [&](const QString& n) { return sameUnit(n, pack.name); }))
            out.append({columnOf(number, Name),
                        QStringLiteral("Another unit of this drug is called %1").arg(pack.name)});
        if (!pack.size)
            out.append({columnOf(number, Size), QStringLiteral("Enter how many %1 one holds").arg(units)});
        else if (*pack.size < 2)
            out.append({columnOf(number, Size), QStringLiteral("A pack holds 2 %1 or more").arg(units)});
        else if (below && below->size && *pack.size <= *below->size)
            out.append({columnOf(number, Size), QStringLiteral("Must hold more than Pack %1 (%2 %3)")
                                                    .arg(number - 1)
                                                    .arg(*below->size)
                                                    .arg(units)});
        if (!pack.price && !pack.markup)
            out.append({columnOf(number, Price),
                        QStringLiteral("Enter the pack's price, or a markup to work it out")});
        if (pack.barcode) {
            for (const auto& [taken, whose] : std::as_const(barcodes))
                if (taken == *pack.barcode)
                    out.append({columnOf(number, Barcode),
                                QStringLiteral("This barcode is the %1 already").arg(whose)});
            barcodes.append({*pack.barcode, QStringLiteral("Pack %1's").arg(number)});
        }
        if (!pack.name.isEmpty())
            names << pack.name;
        below = pack;
        belowFilled = true;
    }
    return out;
}

} // namespace PackRules
