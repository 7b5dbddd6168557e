#pragma once

#include "database/pack_levels.h"

#include <QComboBox>

// The units a quantity of one drug may be typed in: its base unit and its packs, as "tablet",
// "strip (10 tab)", "box (100 tab)". A figure typed without a unit counts the chosen one.
class UnitChoice final : public QComboBox {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UnitChoice)
public:
    explicit UnitChoice(QWidget* parent = nullptr);

    // Offers the drug's units with `chosen` (a level number) selected; the largest when it has none.
    void setUnits(const PackLevels& units, int chosen);
    const PackLevels& units() const { return m_units; }
    // The chosen level: 0 for the base unit.
    int level() const;
    const PackLevel& unit() const;

private:
    PackLevels m_units;
};
