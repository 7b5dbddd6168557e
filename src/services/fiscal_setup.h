#pragma once

#include "services/efris_device.h"
#include "services/settings_groups.h"

#include <QList>
#include <QString>
#include <memory>

class FiscalKeys;

// The fiscal service as the settings describe it: which address each choice means, and the EFRIS
// client made from the settings, the company's details and the kept keys.
namespace FiscalSetup {

struct Service {
    QString key;   // as stored
    QString label; // as the settings show it
    QString address;
};
// URA's test system, its production system, and an address typed in ("custom").
const QList<Service>& services();
// The address the settings choose; empty when none is set.
QString addressOf(const FiscalSettings& settings);
inline const QString defaultEnablerAddress =
    QStringLiteral("http://localhost:9880/efristcs/ws/tcsapp/getInformation");

EfrisSettings efrisSettings(const FiscalSettings& fiscal, const CompanySettings& company,
                            const FiscalKeys& keys);
// The client of these settings; a service key it learns is kept with the keys.
std::unique_ptr<FiscalDevice> device(const FiscalSettings& fiscal, const CompanySettings& company,
                                     FiscalKeys& keys);

} // namespace FiscalSetup
