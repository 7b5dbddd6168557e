#pragma once

#include "services/efris_crypto.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QThread;
class StandInServer;

// A stand-in of URA's EFRIS service for the tests: an HTTPS server on 127.0.0.1 (its certificate
// issued by an authority of its own, made afresh, which the client is told to trust) that speaks
// the service's envelope and cryptography with generated keys. It knows the till's public key as
// the real service knows a registered device's, hands out symmetric keys, checks signatures and
// request times, keeps the documents it issued, and can be told to be down, to answer late (after
// doing the work: the answer is lost), to refuse, to let the key run out or to shift its clock.
//
// Its time is Clock::now() plus the shift, so a test that pins the clock moves both sides.
class EfrisStandIn final {
public:
    struct Document {
        QString kind; // "invoice" or "credit note"
        QString reference;
        QString fiscalNumber;
        QString verificationCode;
        QString qrText;
        QString documentId;
        QString originalNumber; // of a credit note
        double gross = 0;
        double tax = 0;
        QString issuedDay; // yyyy-MM-dd, the stand-in's day
        QJsonObject content;
    };

    static inline const QString tin = QStringLiteral("1000012345");
    static inline const QString deviceNo = QStringLiteral("TCS0001234");

    explicit EfrisStandIn(const EfrisCrypto::RsaKey& tillPublicKey);
    ~EfrisStandIn();
    EfrisStandIn(const EfrisStandIn&) = delete;
    EfrisStandIn& operator=(const EfrisStandIn&) = delete;

    QString address() const;
    QByteArray authorityPem() const { return m_authorityPem; }
    const EfrisCrypto::RsaKey& serviceKey() const { return m_serviceKey; }

    // Refuses connections (nothing listens on the port) until set up again.
    void setDown(bool down);
    // Does the work at once, answers after this long: every request, or those of one interface.
    void setAnswerDelayMs(int ms, const QString& interfaceCode = {});
    // The next `times` requests of the interface are refused with this code and message.
    void refuseNext(const QString& interfaceCode, const QString& returnCode, const QString& message,
                    int times = 1);
    // The symmetric keys handed out so far are refused from now on.
    void expireKey();
    void shiftClock(qint64 seconds);
    // Called on the server's thread once a document is stored, before the answer goes out.
    void onDocumentStored(std::function<void(const Document&)> hook);

    int calls(const QString& interfaceCode) const;
    QList<Document> documents() const;
    // The documents issued under the till's reference (more than one would be a fault).
    QList<Document> documentsOf(const QString& reference) const;
    QStringList goodsCodes() const;
    QList<QJsonObject> stockChanges() const;
    // Blocks until the calls of the interface reach `count` or the time is up; true when they did.
    bool waitForCalls(const QString& interfaceCode, int count, int timeoutMs = 10000) const;

private:
    friend class StandInServer;
    // The answer to one request body (on the server's thread), and how late to give it.
    QByteArray answer(const QByteArray& request, int& delayMs);

    mutable QMutex m_mutex;
    EfrisCrypto::RsaKey m_tillKey;
    EfrisCrypto::RsaKey m_serviceKey;
    QByteArray m_authorityPem;
    QThread* m_thread = nullptr;
    StandInServer* m_server = nullptr;
    quint16 m_port = 0;

    QByteArray m_key;
    bool m_keyValid = false;
    int m_delayMs = 0;
    QString m_delayed; // the interface answered late; empty: every one
    qint64 m_shift = 0;
    struct Refusal {
        QString code;
        QString message;
        int times = 0;
    };
    QHash<QString, Refusal> m_refusals;
    QHash<QString, int> m_calls;
    QList<Document> m_documents;
    QStringList m_goods;
    QList<QJsonObject> m_stock;
    std::function<void(const Document&)> m_hook;
    int m_next = 1;
};
