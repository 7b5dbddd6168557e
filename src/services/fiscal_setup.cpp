/*
 * Turns the stored settings into a client for the fiscal service. device() has efrisSettings()
 * gather the address, the company's details and the kept keys, and wraps the resulting EfrisDevice
 * in a KeptEfrisDevice. The wrapper forwards each call and afterwards stores a service key that
 * the client did not have at the start.
 */
#include "services/fiscal_setup.h"

#include "services/fiscal_keys.h"
#include "services/fiscal_transport.h"

namespace FiscalSetup {

namespace {

// An empty list leaves the transport with the system's own authorities.
QList<QByteArray> authorities(const FiscalKeys& keys)
{
    const QByteArray extra = keys.extraAuthority();
    return extra.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{extra};
}

// Keeps the service's public key once the client has learned it (at its first session).
class KeptEfrisDevice final : public FiscalDevice {
public:
    // The key is read from m_device, so m_device must stay declared before m_known: members are
    // initialised in the order of their declaration. A key that came with the settings makes
    // m_known true at once, and it is not stored again.
    KeptEfrisDevice(EfrisSettings settings, FiscalKeys& keys)
        : m_device(std::move(settings), std::make_shared<HttpsTransport>(authorities(keys))), m_keys(keys),
          m_known(!m_device.serverKey().isNull())
    {
    }
    ClockCheck checkClock() override { return m_device.checkClock(); }
    FiscalReceipt signSale(const FiscalDocument& sale) override { return kept(m_device.signSale(sale)); }
    FiscalReceipt creditNote(const FiscalDocument& note) override { return kept(m_device.creditNote(note)); }
    std::optional<FiscalReceipt> query(FiscalDocument::Kind kind, const QString& reference) override
    {
        return kept(m_device.query(kind, reference));
    }
    void registerGoods(const QList<FiscalGoods>& goods) override
    {
        m_device.registerGoods(goods);
        keep();
    }
    void reportStock(const FiscalStockChange& change) override
    {
        m_device.reportStock(change);
        keep();
    }
    QList<FiscalRecord> documentsOn(const QDate& day) override { return kept(m_device.documentsOn(day)); }

private:
    // The client's call is the argument, so it has finished before keep() looks for a key. If it
    // throws, nothing is stored and m_known stays as it was, so that a later call can still store
    // the key.
    template <class T> T kept(T value)
    {
        keep();
        return value;
    }
    void keep()
    {
        if (m_known || m_device.serverKey().isNull())
            return;
        m_keys.keepServiceKey(m_device.serverKey());
        m_known = true;
    }

    EfrisDevice m_device;
    FiscalKeys& m_keys;
    bool m_known;
};

} // namespace

const QList<Service>& services()
{
    // Built once, at the first call, so the returned reference stays valid. "custom" has no
    // address here, because addressOf() takes the typed one before it searches this list.
    static const QList<Service> all{
        {QStringLiteral("test"), QStringLiteral("URA test system"),
         QStringLiteral("https://efristest.ura.go.ug/efrisws/ws/taapp/getInformation")},
        {QStringLiteral("production"), QStringLiteral("URA production system"),
         QStringLiteral("https://efrisws.ura.go.ug/ws/taapp/getInformation")},
        {QStringLiteral("custom"), QStringLiteral("Other address"), QString()}};
    return all;
}

QString addressOf(const FiscalSettings& settings)
{
    if (settings.service == QLatin1String("custom"))
        return settings.customAddress.trimmed();
    for (const Service& service : services())
        if (service.key == settings.service)
            return service.address;
    // A choice that is not in the list gives an empty address, which HttpsTransport::post()
    // refuses as NotSetUp.
    return {};
}

EfrisSettings efrisSettings(const FiscalSettings& fiscal, const CompanySettings& company,
                            const FiscalKeys& keys)
{
    EfrisSettings s;
    s.address = addressOf(fiscal);
    s.enablerAddress = fiscal.enablerAddress.trimmed();
    s.tin = company.tin.trimmed();
    s.deviceNo = fiscal.deviceNumber.trimmed();
    s.brn = company.registration.trimmed();
    s.clientKey = keys.clientKey();
    s.serverKey = keys.serviceKey();
    s.legalName = company.companyName;
    s.sellerAddress = company.address;
    s.phone = company.phone;
    s.email = company.email;
    return s;
}

std::unique_ptr<FiscalDevice> device(const FiscalSettings& fiscal, const CompanySettings& company,
                                     FiscalKeys& keys)
{
    // The device holds a reference to the keys, so they must outlive it.
    return std::make_unique<KeptEfrisDevice>(efrisSettings(fiscal, company, keys), keys);
}

} // namespace FiscalSetup
