#pragma once

#include "services/efris_crypto.h"
#include "services/efris_envelope.h"
#include "services/fiscal_device.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <memory>

class FiscalTransport;

// Everything the EFRIS client needs: where the service is, who this till is, its keys, and what
// the documents say of the seller.
struct EfrisSettings {
    QString address; // the service (URA's test or production system)
    QString
        enablerAddress; // URA's offline enabler on this computer, tried when the service cannot be reached
    QString tin;
    QString deviceNo;
    QString brn;                   // business registration number, may be empty
    EfrisCrypto::RsaKey clientKey; // the taxpayer's private key
    EfrisCrypto::RsaKey serverKey; // the service's public key; fetched at the first call when missing
    QString legalName;
    QString sellerAddress; // printed on the documents
    QString phone;
    QString email;
    QString commodityCode = QStringLiteral("51000000"); // the goods' category in URA's commodity list

    int timeoutMs = 20000;
    qint64 allowedClockDifferenceSeconds = 600; // the service refuses a request time further off
    qint64 keyValiditySeconds = 24 * 3600;      // the symmetric key is renewed before it runs out
    qint64 clockCheckSeconds = 3600;            // how often the clock is compared again

    // What is missing before anything can be sent, or an empty text.
    QString missing() const;
};

// Uganda's EFRIS, system to system. A session with a service address is: its time (T101, the
// clocks compared), its public key if not yet known (T102), a symmetric key (T104: made by the
// service, sent encrypted with this till's public key) and the login (T103). Every further request
// is encrypted with that key and signed with the till's private key; the key is renewed when it is
// about to run out, and once more when the service refuses a request (an expired key is the
// common reason), which is then sent again once.
class EfrisDevice final : public FiscalDevice {
public:
    EfrisDevice(EfrisSettings settings, std::shared_ptr<FiscalTransport> transport);
    ~EfrisDevice() override;

    ClockCheck checkClock() override;
    FiscalReceipt signSale(const FiscalDocument& sale) override;
    FiscalReceipt creditNote(const FiscalDocument& note) override;
    std::optional<FiscalReceipt> query(FiscalDocument::Kind kind, const QString& reference) override;
    void registerGoods(const QList<FiscalGoods>& goods) override;
    void reportStock(const FiscalStockChange& change) override;
    QList<FiscalRecord> documentsOn(const QDate& day) override;

    // The service's public key, as learned by the initialisation (to be kept with the settings).
    const EfrisCrypto::RsaKey& serverKey() const { return m_settings.serverKey; }

    // The T109 and T110 contents of a document (tested on their own).
    QJsonObject invoiceContent(const FiscalDocument& sale) const;
    QJsonObject creditNoteContent(const FiscalDocument& note) const;

private:
    struct Session {
        std::optional<QByteArray> aesKey;
        QDateTime keyObtained;
        bool loggedIn = false;
        QDateTime clockChecked;
        ClockCheck clock;
    };

    // The answer's content of a request to one address, the session set up first.
    QJsonValue call(const QString& address, const char* code, const QJsonValue& content, bool secure);
    // The same, to the service and, when it cannot be reached, to the enabler.
    QJsonValue call(const char* code, const QJsonValue& content, bool secure = true);
    QJsonValue exchange(const QString& address, const char* code, const QJsonValue& content, bool secure);
    ClockCheck compareClocks(const QString& address);
    void openSession(const QString& address);
    FiscalReceipt receiptOf(const QJsonObject& invoice) const;

    EfrisSettings m_settings;
    std::shared_ptr<FiscalTransport> m_transport;
    QHash<QString, Session> m_sessions;
};
