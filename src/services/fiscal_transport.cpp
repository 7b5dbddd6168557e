/*
 * Makes Qt's asynchronous network request a blocking call. post() puts the address through
 * refusal(), sends the body with a manager that belongs to the calling thread, and waits in a
 * local event loop until the reply has finished or the time is up. A refused address is thrown as
 * NotSetUp and a failed exchange as Unreachable, so the caller can tell a wrong setting from a
 * service that is away.
 */
#include "services/fiscal_transport.h"

#include "services/fiscal_device.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>
#include <QUrl>

HttpsTransport::HttpsTransport(QList<QByteArray> extraAuthoritiesPem)
    : m_extraAuthorities(std::move(extraAuthoritiesPem))
{
}

HttpsTransport::~HttpsTransport()
{
    // A manager of another thread is that thread's to delete.
    if (m_manager && m_managerThread != QThread::currentThread())
        m_manager.release()->deleteLater();
}

QString HttpsTransport::refusal(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("The address %1 is not a web address").arg(address);
    if (url.scheme() == QLatin1String("https"))
        return {};
    // Host names are not looked up: a name other than localhost gives a null QHostAddress and is
    // refused for plain http, even if it would lead to this computer.
    const QHostAddress host(url.host());
    if (url.scheme() == QLatin1String("http") &&
        (url.host() == QLatin1String("localhost") || (!host.isNull() && host.isLoopback())))
        return {};
    // The user information is left out, so that a password typed into the address does not appear
    // in the message.
    return QStringLiteral("The address %1 must begin with https:// (plain http only to this computer)")
        .arg(url.toDisplayString(QUrl::RemoveUserInfo));
}

QByteArray HttpsTransport::post(const QString& address, const QByteArray& body, int timeoutMs)
{
    if (const QString refused = refusal(address); !refused.isEmpty())
        throw FiscalError(FiscalError::Kind::NotSetUp, refused);
    const QUrl url(address.trimmed());
    const QString host = url.host();
    // A network manager may be used only on the thread it lives on. When another thread calls, the
    // old manager is handed to its own thread for deletion and a new one is made here.
    if (!m_manager || m_managerThread != QThread::currentThread()) {
        if (m_manager)
            m_manager.release()->deleteLater();
        m_manager = std::make_unique<QNetworkAccessManager>();
        m_managerThread = QThread::currentThread();
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(timeoutMs);
    if (url.scheme() == QLatin1String("https")) {
        // A copy of the default configuration: the extra authorities are added to the system's,
        // for this request alone.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        for (const QByteArray& pem : m_extraAuthorities)
            tls.addCaCertificates(QSslCertificate::fromData(pem, QSsl::Pem));
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        request.setSslConfiguration(tls);
    }
    QNetworkReply* reply = m_manager->post(request, body);
    // The loop is also the context of the timer below. When post() returns, the loop is destroyed
    // and a pending timer goes with it, so abort() is not called on a reply that was already
    // deleted.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The transfer timeout counts silence; this one bounds the whole exchange.
    QTimer::singleShot(timeoutMs, &loop, [reply] { reply->abort(); });
    if (!reply->isFinished())
        loop.exec();
    // Everything needed is copied out before the reply is deleted. Without an HTTP answer the
    // status attribute is missing, and toInt() makes it 0.
    const QByteArray answer = reply->isReadable() ? reply->readAll() : QByteArray();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError failure = reply->error();
    const QString failureText = reply->errorString();
    delete reply;
    if (failure == QNetworkReply::OperationCanceledError || failure == QNetworkReply::TimeoutError)
        throw FiscalError(FiscalError::Kind::Unreachable,
                          QStringLiteral("The fiscal service at %1 did not answer within %2 seconds")
                              .arg(host)
                              .arg(timeoutMs / 1000.0, 0, 'g', 3));
    // Qt reports an HTTP error such as 500 as a network error too. The test for status 0 keeps
    // this message for failures without any HTTP answer; a 500 goes on to the next check, which
    // names the status.
    if (failure != QNetworkReply::NoError && status == 0)
        throw FiscalError(
            FiscalError::Kind::Unreachable,
            QStringLiteral("The fiscal service at %1 cannot be reached: %2").arg(host, failureText));
    if (status != 200)
        throw FiscalError(FiscalError::Kind::Unreachable,
                          QStringLiteral("The fiscal service at %1 answered HTTP %2").arg(host).arg(status));
    return answer;
}
