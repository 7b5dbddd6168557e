#pragma once

#include "database/records.h"

#include <QList>
#include <QString>
#include <optional>
#include <variant>

// How a drug's stock is counted: in its base unit (`unit`: tablet, ml, piece), and in up to three
// packs above it (a strip of 10, a box of 100), each with its own barcode and price. Stock, sale
// lines and movements always hold base units; a pack is only a way of entering and reading them.

struct PackLevel {
    int level = 0;   // 0: the base unit; 1 to 3: the packs, by rising size
    QString name;    // "tablet", "strip", "box"
    qint64 size = 1; // base units in one
    std::optional<QString> barcode;
    double price = 0;             // the selling price of one
    std::optional<double> markup; // a pack's percent over the base price x size; none: set by hand

    bool operator==(const PackLevel&) const = default;
};

// A drug's base unit and the packs above it, as stored in its row. Levels that are not filled in
// whole (a name and a size of 2 or more) are left out; PackRules says why such a row is refused.
class PackLevels final {
public:
    static constexpr int maxPacks = 3;
    static constexpr int fieldsPerPack = 5; // name, size, barcode, price, markup

    PackLevels(); // a piece, without packs
    static PackLevels of(const Drug& drug);

    const QList<PackLevel>& levels() const { return m_levels; }
    const PackLevel& base() const { return m_levels.first(); }
    bool hasPacks() const { return m_levels.size() > 1; }
    // The level of that number, or none.
    const PackLevel* level(int number) const;
    // The number of the level whose barcode passes the test (the base unit's first), or -1. A
    // number rather than a pointer, so that it outlives the levels it was found in.
    template <class Test> int levelWhoseBarcode(const Test& matches) const
    {
        for (const PackLevel& level : m_levels)
            if (level.barcode && matches(*level.barcode))
                return level.level;
        return -1;
    }

    // Whether the barcode of the base unit or of a pack, as stored, passes the test; cheaper than
    // of(drug), for a look through a whole catalogue.
    template <class Test> static bool anyBarcodeOf(const Drug& drug, const Test& matches)
    {
        for (const std::optional<QString>* code :
             {&drug.barcode, &drug.pack1Barcode, &drug.pack2Barcode, &drug.pack3Barcode})
            if (*code && matches(**code))
                return true;
        return false;
    }

    // "97 tab": the figure in the base unit's short name; the plain figure for a drug without packs.
    QString baseUnits(qint64 count) const;
    // "2 box 3 strip 4 tab": the largest packs first; "0 tab" for none.
    QString breakdown(qint64 baseUnits) const;
    // "234 tab = 2 box 3 strip 4 tab" (the equivalent where a pack fits), "4 tab"; the plain figure
    // for a drug without packs. `sign` writes "+" before a positive figure and each of its parts.
    QString withEquivalent(qint64 baseUnits, bool sign = false) const;
    // A quantity as typed: "3", "3 box", "2 boxes + 3 strips + 4 tablets", "2 box 3 strip 4". A
    // figure without a unit counts `defaultLevel`. Gives base units, or why the text cannot be read.
    std::variant<qint64, QString> read(const QString& text, int defaultLevel = 0) const;

    bool operator==(const PackLevels&) const = default;

private:
    QList<PackLevel> m_levels;
};

// The words of units.
namespace Units {
// "tablet" -> "tab", "capsule" -> "cap", "piece" -> "pc"; any other name as it is.
QString shortName(const QString& unit);
// "box" -> "boxes", "strip" -> "strips".
QString plural(const QString& name);
// "1 strip", "2 strips".
QString counted(qint64 count, const QString& name);
// The base units of one of what a sale line was sold in: its pack's size, or 1.
qint64 soldUnitSize(const SaleItem& item);
// What a sale line's quantity reads: "2 strips (20 tab)" for a pack, "3 tab" for base units of a
// drug with packs, the plain figure otherwise (no unit kept).
QString lineQuantity(qint64 baseUnits, const std::optional<QString>& unit,
                     const std::optional<QString>& packName, const std::optional<qint64>& packSize);
} // namespace Units

// Pack prices that follow the base price.
namespace PackPrices {
// The pharmacy's rounding step for such prices, in shillings: 0 (none: whole cents), 50 or 100.
double rounded(double amount, qint64 step);
// base price x size x (1 + markup / 100), rounded to the step.
double derived(double basePrice, qint64 size, double markup, qint64 step);
// Every pack of the drug that has a markup gets the price that follows from its (present) selling
// price; prices set by hand stay.
void follow(DrugsCompanion& drug, qint64 step);
} // namespace PackPrices

// What makes a drug's packs unusable, field by field, in the editor's words.
namespace PackRules {
struct Problem {
    int column = -1; // of Drug::table()
    QString text;
    bool operator==(const Problem&) const = default;
};
// A pack needs a name, a size of 2 or more and a price (or a markup to compute it), sits on the
// pack below it (Pack 2 needs Pack 1) and is larger than it; no two units share a name or a barcode.
QList<Problem> problems(const DrugsCompanion& drug);
} // namespace PackRules
