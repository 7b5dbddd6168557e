#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

class QNetworkAccessManager;
class QThread;

// How a fiscal service is reached: one request, one answer. Blocks its thread until the answer is
// in or the time is up, and throws FiscalError (Unreachable) when there is none. Call it from a
// thread of its own (the fiscal queue's), never the counter's.
class FiscalTransport {
public:
    virtual ~FiscalTransport() = default;
    virtual QByteArray post(const QString& address, const QByteArray& body, int timeoutMs) = 0;
};

// HTTPS with the certificate checked against the system's authorities (and any given here, for a
// local service with a certificate of its own). Plain HTTP only to this computer's own address
// (URA's offline enabler runs on the till).
class HttpsTransport final : public FiscalTransport {
public:
    explicit HttpsTransport(QList<QByteArray> extraAuthoritiesPem = {});
    ~HttpsTransport() override;
    HttpsTransport(const HttpsTransport&) = delete;
    HttpsTransport& operator=(const HttpsTransport&) = delete;

    QByteArray post(const QString& address, const QByteArray& body, int timeoutMs) override;

    // Why the address cannot be used, or an empty text.
    static QString refusal(const QString& address);

private:
    QList<QByteArray> m_extraAuthorities;
    // Kept between requests, so that a connection the service keeps open serves the next one; it
    // belongs to the thread that made it, and another thread gets one of its own.
    std::unique_ptr<QNetworkAccessManager> m_manager;
    QThread* m_managerThread = nullptr;
};
