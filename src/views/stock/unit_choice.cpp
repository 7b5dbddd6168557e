#include "views/stock/unit_choice.h"

UnitChoice::UnitChoice(QWidget* parent) : QComboBox(parent) {}

void UnitChoice::setUnits(const PackLevels& units, int chosen)
{
    const QSignalBlocker blocker(this);
    m_units = units;
    clear();
    const QString base = Units::shortName(units.base().name);
    for (const PackLevel& level : units.levels())
        addItem(level.level == 0 ? level.name
                                 : QStringLiteral("%1 (%2 %3)").arg(level.name).arg(level.size).arg(base),
                level.level);
    const int index = findData(chosen);
    setCurrentIndex(index >= 0 ? index : count() - 1);
}

int UnitChoice::level() const
{
    return currentIndex() >= 0 ? currentData().toInt() : 0;
}

const PackLevel& UnitChoice::unit() const
{
    const PackLevel* chosen = m_units.level(level());
    return chosen ? *chosen : m_units.base();
}
