#include "support/efris_stand_in.h"

#include "util/clock.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QThread>
#include <QTimeZone>
#include <QTimer>
#include <cmath>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

// An authority and a certificate for 127.0.0.1 issued by it, made for this run.
struct Certificates {
    QByteArray authorityPem;
    QByteArray serverPem;
    QByteArray serverKeyPem;
};

QByteArray pemOf(X509* certificate)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, certificate);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // The copy is made before BIO_free, because `data` points into the BIO's own memory.
    QByteArray out(data, qsizetype(size));
    BIO_free(bio);
    return out;
}

// Builds and signs one certificate. Without an issuer it is self-signed: its own name stands as
// issuer and issuerKey must be the key that belongs to subjectKey. The caller frees the result.
X509* issue(EVP_PKEY* subjectKey, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, bool authority)
{
    X509* certificate = X509_new();
    // Versions count from zero, so 2 means X.509 version 3, the one that allows the extensions
    // added below.
    X509_set_version(certificate, 2);
    // Both certificates name the same issuer, so their serial numbers have to differ.
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), authority ? 1 : 2);
    // Starting an hour in the past keeps the certificate valid for a clock that runs slightly
    // behind. It ends 30 days from now.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 30L * 24 * 3600);
    X509_set_pubkey(certificate, subjectKey);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName),
                               -1, -1, 0);
    X509_set_issuer_name(certificate, issuer ? X509_get_subject_name(issuer) : name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer ? issuer : certificate, certificate, nullptr, nullptr, 0);
    // X509_add_ext stores a copy, so the extension made here is freed at once. The -1 appends it
    // after those already present.
    const auto add = [&](int nid, const char* value) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        X509_add_ext(certificate, extension, -1);
        X509_EXTENSION_free(extension);
    };
    if (authority) {
        add(NID_basic_constraints, "critical,CA:TRUE");
        add(NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        add(NID_basic_constraints, "CA:FALSE");
        // Clients that connect to an IP address compare it with this entry, so the common name
        // alone would not do.
        add(NID_subject_alt_name, "IP:127.0.0.1");
        add(NID_ext_key_usage, "serverAuth");
    }
    // Signing comes last because the signature covers every field and extension set above.
    X509_sign(certificate, issuerKey, EVP_sha256());
    return certificate;
}

Certificates makeCertificates()
{
    const EfrisCrypto::RsaKey authorityKey = EfrisCrypto::RsaKey::generate(2048);
    const EfrisCrypto::RsaKey serverKey = EfrisCrypto::RsaKey::generate(2048);
    // Each stand-in's authority has a name of its own, so that two of them trusted at once are told apart.
    const QByteArray name = "Stand-in authority " + EfrisCrypto::randomBytes(6).toHex();
    // The authority signs itself, and its key then signs the server's certificate. A client that
    // trusts the authority therefore accepts the server without knowing its certificate
    // beforehand.
    X509* authority = issue(authorityKey.handle(), name.constData(), nullptr, authorityKey.handle(), true);
    X509* server = issue(serverKey.handle(), "127.0.0.1", authority, authorityKey.handle(), false);
    Certificates out{pemOf(authority), pemOf(server), serverKey.privatePem()};
    X509_free(server);
    X509_free(authority);
    return out;
}

// The service's clock runs at UTC+3, moved by `shift` seconds. The offset can change the day:
// 22:30 UTC is already 01:30 on the next one, and documents are dated by that day.
QDateTime serviceNow(qint64 shift)
{
    return Clock::now().addSecs(shift).toTimeZone(QTimeZone(3 * 3600));
}

// Amounts may arrive as JSON numbers or as text, so "1500.00" and 1500 count as equal. Text that
// is no number gives 0.
double number(const QJsonValue& value)
{
    return value.isString() ? value.toString().toDouble() : value.toDouble();
}

// Absorbs the rounding errors of summed doubles: 100.004 passes for 100, but a difference of one
// cent does not.
bool near(double a, double b)
{
    return std::abs(a - b) < 0.005;
}

} // namespace

// The HTTPS side, on the stand-in's own thread: one request per connection, answered as the
// stand-in says, after its delay.
class StandInServer final : public QObject {
public:
    StandInServer(EfrisStandIn& owner, const Certificates& certificates) : m_owner(owner)
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(certificates.serverPem, QSsl::Pem));
        tls.setPrivateKey(QSslKey(certificates.serverKeyPem, QSsl::Rsa, QSsl::Pem));
        // The client is not asked for a certificate; the service knows it by the signature inside
        // the message.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(tls);
        connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, &StandInServer::accept);
    }

    // Port 0 lets the system choose, and the return value is the port really in use. setDown
    // passes that number back in to reopen at the same address.
    quint16 listen(quint16 port)
    {
        m_server.listen(QHostAddress::LocalHost, port);
        return m_server.serverPort();
    }
    void close() { m_server.close(); }

private:
    void accept()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            // A request can arrive in several parts, each with its own readyRead. The buffer is
            // shared with the handler, so it lasts as long as the connection's handler does.
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                qsizetype length = 0;
                // The header name with its colon is 15 characters long, and trimming removes the
                // space and the carriage return that splitting at the line feed leaves. Without
                // this header the length stays 0 and the body is empty.
                for (const QByteArray& line : buffer->left(end).split('\n'))
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                // Waits for the complete body. If the blank line starts at byte 200 and the length
                // is 50, 254 bytes are needed: 200, the 4 of the separator and the 50.
                if (buffer->size() < end + 4 + length)
                    return;
                const QByteArray body = buffer->mid(end + 4, length);
                // Without this, more data on the connection would make the same request be
                // answered and counted twice.
                buffer->clear();
                int delay = 0;
                // The request takes full effect here, before any delay. A client that gives up
                // waiting has lost only the reply: an invoice it sent is already stored.
                const QByteArray reply = m_owner.answer(body, delay);
                // The reply is captured by value because the delayed case runs after this handler
                // has returned.
                auto send = [socket, reply] {
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(reply.size()) + "\r\n\r\n" + reply);
                    socket->disconnectFromHost();
                };
                // The socket is the timer's context, so when the client has gone and the socket is
                // deleted, the delayed reply is dropped instead of using a dead pointer.
                if (delay > 0)
                    QTimer::singleShot(delay, socket, send);
                else
                    send();
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    EfrisStandIn& m_owner;
    QSslServer m_server;
};

// Only the public half of the till's key is taken, which is enough to verify its signatures and to
// encrypt for it. The service's own key pair is new for each object.
EfrisStandIn::EfrisStandIn(const EfrisCrypto::RsaKey& tillPublicKey)
    : m_tillKey(EfrisCrypto::RsaKey::fromPem(tillPublicKey.publicPem())),
      m_serviceKey(EfrisCrypto::RsaKey::generate(2048))
{
    const Certificates certificates = makeCertificates();
    m_authorityPem = certificates.authorityPem;
    m_thread = new QThread;
    m_thread->start();
    // The server and its sockets are made on the thread that runs them.
    QObject placeholder;
    // Moving an object to the thread gives invokeMethod a target there, so the function runs on
    // the new thread. The blocking call makes it correct to capture the local certificates by
    // reference, and m_port is set by the time the constructor returns.
    placeholder.moveToThread(m_thread);
    QMetaObject::invokeMethod(
        &placeholder,
        [this, &certificates] {
            m_server = new StandInServer(*this, certificates);
            m_port = m_server->listen(0);
        },
        Qt::BlockingQueuedConnection);
}

// The server is deleted on the thread it lives on, while that thread's event loop still runs.
// After quit() the call would never be picked up and the blocking wait would not end.
EfrisStandIn::~EfrisStandIn()
{
    QMetaObject::invokeMethod(
        m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

QString EfrisStandIn::address() const
{
    return QStringLiteral("https://127.0.0.1:%1/efrisws/ws/taapp/getInformation").arg(m_port);
}

// Closes or reopens the listening socket at the same port, so address() stays the same;
// connections already made are not cut by this. The call blocks on the service's thread and so
// must not come from that thread, which rules out the hook of onDocumentStored.
void EfrisStandIn::setDown(bool down)
{
    QMetaObject::invokeMethod(
        m_server,
        [this, down] {
            if (down)
                m_server->close();
            else
                m_server->listen(m_port);
        },
        Qt::BlockingQueuedConnection);
}

// An empty interface code delays every answer, any other only that interface's. Each call replaces
// the setting before it, and refusals are delayed too.
void EfrisStandIn::setAnswerDelayMs(int ms, const QString& interfaceCode)
{
    QMutexLocker lock(&m_mutex);
    m_delayMs = ms;
    m_delayed = interfaceCode;
}

// Sets what answer() counts down. A second call for the same interface replaces the refusals still
// left, and other interfaces keep theirs.
void EfrisStandIn::refuseNext(const QString& interfaceCode, const QString& returnCode, const QString& message,
                              int times)
{
    QMutexLocker lock(&m_mutex);
    m_refusals[interfaceCode] = {returnCode, message, times};
}

// The key itself stays, but encrypted requests are refused with 402 until the client asks for a
// new one with T104.
void EfrisStandIn::expireKey()
{
    QMutexLocker lock(&m_mutex);
    m_keyValid = false;
}

// The shift is counted from the real time and not added to the previous one, so 0 restores the
// clock. More than 600 seconds either way makes a client with the right time be refused, except on
// T101.
void EfrisStandIn::shiftClock(qint64 seconds)
{
    QMutexLocker lock(&m_mutex);
    m_shift = seconds;
}

// The hook runs on the service's thread after the document is stored and before the reply leaves.
// An empty function removes it.
void EfrisStandIn::onDocumentStored(std::function<void(const Document&)> hook)
{
    QMutexLocker lock(&m_mutex);
    m_hook = std::move(hook);
}

// Refused requests count too, as do those with an unknown code. An interface never called gives 0.
int EfrisStandIn::calls(const QString& interfaceCode) const
{
    QMutexLocker lock(&m_mutex);
    return m_calls.value(interfaceCode);
}

QList<EfrisStandIn::Document> EfrisStandIn::documents() const
{
    QMutexLocker lock(&m_mutex);
    return m_documents;
}

// Works on the copy that documents() returns, so it takes no lock itself. Invoices and credit
// notes with the reference are both listed, oldest first.
QList<EfrisStandIn::Document> EfrisStandIn::documentsOf(const QString& reference) const
{
    QList<Document> out;
    for (const Document& d : documents())
        if (d.reference == reference)
            out.append(d);
    return out;
}

QStringList EfrisStandIn::goodsCodes() const
{
    QMutexLocker lock(&m_mutex);
    return m_goods;
}

QList<QJsonObject> EfrisStandIn::stockChanges() const
{
    QMutexLocker lock(&m_mutex);
    return m_stock;
}

bool EfrisStandIn::waitForCalls(const QString& interfaceCode, int count, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (calls(interfaceCode) < count) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

// Handles one message from start to end. A refusal set by the test comes first, then the checks of
// identity, signature, time and encryption, and last the interface itself. Each refusal returns at
// once, so the first failing check decides the code and nothing is stored.
QByteArray EfrisStandIn::answer(const QByteArray& request, int& delayMs)
{
    const QJsonObject root = QJsonDocument::fromJson(request).object();
    const QJsonObject global = root.value(QStringLiteral("globalInfo")).toObject();
    const QString code = global.value(QStringLiteral("interfaceCode")).toString();
    const QJsonObject data = root.value(QStringLiteral("data")).toObject();
    const QJsonObject description = data.value(QStringLiteral("dataDescription")).toObject();
    const QByteArray base64 = data.value(QStringLiteral("content")).toString().toLatin1();
    const QByteArray signature =
        QByteArray::fromBase64(data.value(QStringLiteral("signature")).toString().toLatin1());

    // Both are filled under the lock and used after it, so that the hook can call documents() or
    // calls() without waiting for a lock its own thread holds.
    std::optional<Document> stored;
    std::function<void(const Document&)> hook;
    QByteArray reply;
    {
        QMutexLocker lock(&m_mutex);
        ++m_calls[code];
        delayMs = m_delayed.isEmpty() || m_delayed == code ? m_delayMs : 0;
        // The answer envelope: the content encrypted with the key in force for the secure
        // interfaces, large answers compressed, every content signed with the service's key.
        auto seal = [&](const QJsonValue& content, bool secure, bool zip = false) {
            // The order is compress, encrypt, encode as base64, sign. The signature covers the
            // base64 text, so a reader verifies first and then undoes the steps backwards.
            QByteArray body;
            if (content.isObject())
                body = QJsonDocument(content.toObject()).toJson(QJsonDocument::Compact);
            else if (content.isArray())
                body = QJsonDocument(content.toArray()).toJson(QJsonDocument::Compact);
            if (zip && !body.isEmpty())
                body = EfrisCrypto::gzip(body);
            if (secure && !body.isEmpty())
                body = EfrisCrypto::aesEncrypt(m_key, body);
            const QByteArray sealed = body.toBase64();
            // The request's own globalInfo goes back with only the response code set, so the other
            // fields reach the client as it sent them.
            QJsonObject info = global;
            info.insert(QStringLiteral("responseCode"), QStringLiteral("TP"));
            return QJsonDocument(
                       QJsonObject{
                           {QStringLiteral("data"),
                            QJsonObject{{QStringLiteral("content"), QString::fromLatin1(sealed)},
                                        {QStringLiteral("signature"),
                                         QString::fromLatin1(sealed.isEmpty()
                                                                 ? QByteArray()
                                                                 : m_serviceKey.sign(sealed).toBase64())},
                                        {QStringLiteral("dataDescription"),
                                         QJsonObject{{QStringLiteral("codeType"), secure ? "1" : "0"},
                                                     {QStringLiteral("encryptCode"), secure ? "2" : "1"},
                                                     {QStringLiteral("zipCode"), zip ? "1" : "0"}}}}},
                           {QStringLiteral("globalInfo"), info},
                           {QStringLiteral("returnStateInfo"),
                            QJsonObject{{QStringLiteral("returnCode"), QStringLiteral("00")},
                                        {QStringLiteral("returnMessage"), QStringLiteral("SUCCESS")}}}})
                .toJson(QJsonDocument::Compact);
        };
        // A refusal carries neither content nor signature, so the client has to read the return
        // code before it verifies anything.
        auto refuse = [&](const QString& returnCode, const QString& message) {
            return QJsonDocument(QJsonObject{{QStringLiteral("data"), QJsonObject{}},
                                             {QStringLiteral("globalInfo"), global},
                                             {QStringLiteral("returnStateInfo"),
                                              QJsonObject{{QStringLiteral("returnCode"), returnCode},
                                                          {QStringLiteral("returnMessage"), message}}}})
                .toJson(QJsonDocument::Compact);
        };

        const QDateTime now = serviceNow(m_shift);
        QDateTime sent = QDateTime::fromString(global.value(QStringLiteral("requestTime")).toString(),
                                               QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // The text carries no zone. Setting one keeps its digits and reads them at UTC+3, so
        // "12:00:00" means 09:00 UTC; otherwise the comparison with `now` would depend on the
        // machine's zone.
        sent.setTimeZone(QTimeZone(3 * 3600));
        const bool secure =
            QStringList{QStringLiteral("T103"), QStringLiteral("T106"), QStringLiteral("T108"),
                        QStringLiteral("T109"), QStringLiteral("T110"), QStringLiteral("T130"),
                        QStringLiteral("T131")}
                .contains(code);
        QByteArray content = QByteArray::fromBase64(base64);
        // With times at 2, two requests are refused and the third is processed normally. As this
        // precedes the other checks, the chosen code comes back even for a request that would fail
        // one of them.
        if (Refusal& refusal = m_refusals[code]; refusal.times > 0) {
            --refusal.times;
            return refuse(refusal.code, refusal.message);
        }
        if (global.value(QStringLiteral("tin")).toString() != tin ||
            global.value(QStringLiteral("deviceNo")).toString() != deviceNo)
            return refuse(QStringLiteral("2122"),
                          QStringLiteral("The device is not registered to this taxpayer"));
        // The till signs the base64 text and not the bytes it stands for, so the text is checked
        // as received. A request without content, such as one asking for the time, needs no
        // signature.
        if (!base64.isEmpty() && !m_tillKey.verify(base64, signature))
            return refuse(QStringLiteral("13"),
                          QStringLiteral("The signature of the message does not verify"));
        // Every request but the one that asks the time must be made within ten minutes of it.
        if (code != QLatin1String("T101") && (!sent.isValid() || std::abs(sent.secsTo(now)) > 600))
            return refuse(
                QStringLiteral("28"),
                QStringLiteral("The time difference between the client and the server exceeds 10 minutes"));
        if (secure) {
            if (description.value(QStringLiteral("codeType")).toString() != QLatin1String("1"))
                return refuse(QStringLiteral("14"), QStringLiteral("The content must be encrypted"));
            // Before the first T104 or after expireKey, this asks the client to fetch a key. The
            // 403 below means instead that a valid key exists but the content was not encrypted
            // with it.
            if (!m_keyValid)
                return refuse(QStringLiteral("402"), QStringLiteral("The symmetric key has expired"));
            try {
                if (!content.isEmpty())
                    content = EfrisCrypto::aesDecrypt(m_key, content);
            } catch (const EfrisCrypto::CryptoError&) {
                return refuse(QStringLiteral("403"), QStringLiteral("The content does not decrypt"));
            }
        }
        // T130 sends an array and the other interfaces an object; for an array `in` is simply
        // empty.
        const QJsonDocument document = QJsonDocument::fromJson(content);
        const QJsonObject in = document.object();

        if (code == QLatin1String("T101")) {
            // The answer puts the day first, unlike requestTime, which starts with the year.
            reply = seal(QJsonObject{{QStringLiteral("currentTime"),
                                      now.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))}},
                         false);
        } else if (code == QLatin1String("T102")) {
            // The client needs this key to verify the signature on each sealed answer.
            reply = seal(QJsonObject{{QStringLiteral("serverPubKey"),
                                      QString::fromLatin1(m_serviceKey.publicBase64())},
                                     {QStringLiteral("clientPriKey"), QString()},
                                     {QStringLiteral("keyTable"), QString()}},
                         false);
        } else if (code == QLatin1String("T104")) {
            // Each request makes a new key and so ends the previous one: content still encrypted
            // with that is refused with 403. The key goes out encrypted for the till, and the
            // answer around it stays unencrypted, as the client has no key to read it with yet.
            m_key = EfrisCrypto::randomBytes(16);
            m_keyValid = true;
            const QByteArray sealedKey = m_tillKey.encrypt(m_key.toBase64()).toBase64();
            reply = seal(QJsonObject{{QStringLiteral("passowrdDes"), QString::fromLatin1(sealedKey)},
                                     {QStringLiteral("sign"),
                                      QString::fromLatin1(m_serviceKey.sign(sealedKey).toBase64())}},
                         false);
        } else if (code == QLatin1String("T103")) {
            reply = seal(
                QJsonObject{{QStringLiteral("taxpayer"), QJsonObject{{QStringLiteral("tin"), tin},
                                                                     {QStringLiteral("legalName"),
                                                                      QStringLiteral("Stand-in Pharmacy")}}}},
                true);
        } else if (code == QLatin1String("T109")) {
            const QJsonObject seller = in.value(QStringLiteral("sellerDetails")).toObject();
            const QString reference = seller.value(QStringLiteral("referenceNo")).toString();
            // Duplicates are refused only when the request asks for the check. Without it a
            // repeated reference is stored again, and documentsOf shows both. Credit notes with
            // the same reference do not count.
            if (seller.value(QStringLiteral("isCheckReferenceNo")).toString() == QLatin1String("1"))
                for (const Document& d : std::as_const(m_documents))
                    if (d.kind == QLatin1String("invoice") && d.reference == reference)
                        return refuse(QStringLiteral("2253"),
                                      QStringLiteral("The reference number already exists"));
            // The amounts must add up, line by line, by category and in the summary.
            double goodsGross = 0;
            double goodsTax = 0;
            for (const QJsonValue& line : in.value(QStringLiteral("goodsDetails")).toArray()) {
                goodsGross += number(line[QStringLiteral("total")]);
                goodsTax += number(line[QStringLiteral("tax")]);
            }
            double categoryGross = 0;
            double categoryTax = 0;
            for (const QJsonValue& line : in.value(QStringLiteral("taxDetails")).toArray()) {
                categoryGross += number(line[QStringLiteral("grossAmount")]);
                categoryTax += number(line[QStringLiteral("taxAmount")]);
                // Checked for each tax category: gross 118 with tax 18 must give net 100.
                if (!near(number(line[QStringLiteral("grossAmount")]) -
                              number(line[QStringLiteral("taxAmount")]),
                          number(line[QStringLiteral("netAmount")])))
                    return refuse(QStringLiteral("1601"),
                                  QStringLiteral("netAmount is not grossAmount less taxAmount"));
            }
            const QJsonObject summary = in.value(QStringLiteral("summary")).toObject();
            const double gross = number(summary[QStringLiteral("grossAmount")]);
            const double tax = number(summary[QStringLiteral("taxAmount")]);
            // Goods lines and categories are each summed and must match the summary. Two lines of
            // 59 with tax 9 each, one category of 118 with tax 18 and a summary of 118 and 18
            // pass.
            if (!near(goodsGross, gross) || !near(categoryGross, gross) || !near(goodsTax, tax) ||
                !near(categoryTax, tax))
                return refuse(QStringLiteral("1600"),
                              QStringLiteral("The amounts of the invoice do not add up"));
            // Each item must have been registered through T130. The test comes after the sums, so
            // an invoice with both faults is refused for its amounts.
            for (const QJsonValue& line : in.value(QStringLiteral("goodsDetails")).toArray())
                if (!m_goods.contains(line[QStringLiteral("itemCode")].toString()))
                    return refuse(QStringLiteral("602"),
                                  QStringLiteral("The goods code %1 is not registered")
                                      .arg(line[QStringLiteral("itemCode")].toString()));
            Document issued;
            issued.kind = QStringLiteral("invoice");
            issued.reference = reference;
            // The counter is padded to eight digits: at 7 the number is 324000000007 and the
            // document id 7000007.
            issued.fiscalNumber = QStringLiteral("3240%1").arg(m_next, 8, 10, QLatin1Char('0'));
            // Ten random bytes give exactly 20 hex digits.
            issued.verificationCode = QString::fromLatin1(EfrisCrypto::randomBytes(10).toHex()).left(20);
            issued.documentId = QString::number(7000000 + m_next);
            issued.qrText =
                QStringLiteral("https://efris.ura.go.ug/site_mobile/#/invoiceValidation?invoiceNo=%1"
                               "&antifakeCode=%2")
                    .arg(issued.fiscalNumber, issued.verificationCode);
            issued.gross = gross;
            issued.tax = tax;
            issued.issuedDay = now.date().toString(Qt::ISODate);
            // The answer is the till's own invoice with the service's numbers and QR text filled
            // in. The same object is stored, so a later T108 returns what the till would have read
            // here.
            QJsonObject answered = in;
            QJsonObject basic = answered.value(QStringLiteral("basicInformation")).toObject();
            basic.insert(QStringLiteral("invoiceNo"), issued.fiscalNumber);
            basic.insert(QStringLiteral("antifakeCode"), issued.verificationCode);
            basic.insert(QStringLiteral("invoiceId"), issued.documentId);
            answered.insert(QStringLiteral("basicInformation"), basic);
            QJsonObject answeredSummary = summary;
            answeredSummary.insert(QStringLiteral("qrCode"), issued.qrText);
            answered.insert(QStringLiteral("summary"), answeredSummary);
            issued.content = answered;
            // Credit notes draw from the same counter, so a count used for an invoice is not used
            // again for a note.
            ++m_next;
            m_documents.append(issued);
            stored = issued;
            reply = seal(answered, true);
        } else if (code == QLatin1String("T110")) {
            const QString original = in.value(QStringLiteral("oriInvoiceNo")).toString();
            // Only invoices are searched, so a credit note cannot itself be credited.
            const auto found = std::find_if(m_documents.cbegin(), m_documents.cend(), [&](const Document& d) {
                return d.kind == QLatin1String("invoice") && d.fiscalNumber == original;
            });
            if (found == m_documents.cend())
                return refuse(QStringLiteral("2177"), QStringLiteral("The original invoice does not exist"));
            Document note;
            note.kind = QStringLiteral("credit note");
            note.reference = in.value(QStringLiteral("sellersReferenceNo")).toString();
            // With the counter at 12 the note is CN00000012. The increment happens here, inside
            // the expression, where the invoice branch does it afterwards.
            note.fiscalNumber = QStringLiteral("CN%1").arg(m_next++, 8, 10, QLatin1Char('0'));
            note.originalNumber = original;
            note.gross = number(in.value(QStringLiteral("summary"))[QStringLiteral("grossAmount")]);
            note.issuedDay = now.date().toString(Qt::ISODate);
            note.content = in;
            m_documents.append(note);
            stored = note;
            reply = seal(QJsonObject{{QStringLiteral("referenceNo"), note.fiscalNumber}}, true);
        } else if (code == QLatin1String("T106")) {
            const bool credit = in.value(QStringLiteral("invoiceType")).toString() == QLatin1String("2");
            const QString reference = in.value(QStringLiteral("referenceNo")).toString();
            const QString from = in.value(QStringLiteral("startDate")).toString();
            const QString to = in.value(QStringLiteral("endDate")).toString();
            QJsonArray records;
            for (const Document& d : std::as_const(m_documents)) {
                // The kind must match what was asked for: type "2" lists credit notes, and every
                // other value lists invoices.
                if ((d.kind == QLatin1String("credit note")) != credit)
                    continue;
                if (!reference.isEmpty() && d.reference != reference)
                    continue;
                // ISO days sort as text in calendar order, so plain string comparison works:
                // "2024-02-09" comes before "2024-02-10". Both ends are included, and an empty
                // bound does not limit.
                if ((!from.isEmpty() && d.issuedDay < from) || (!to.isEmpty() && d.issuedDay > to))
                    continue;
                records.append(
                    QJsonObject{{QStringLiteral("invoiceNo"), d.fiscalNumber},
                                {QStringLiteral("invoiceId"), d.documentId},
                                {QStringLiteral("referenceNo"), d.reference},
                                {QStringLiteral("grossAmount"), QString::number(d.gross, 'f', 2)}});
            }
            // All matches go out as a single page, whatever page was asked for. With no match the
            // list is empty and the total 0, which is still a success.
            reply = seal(
                QJsonObject{{QStringLiteral("page"),
                             QJsonObject{{QStringLiteral("pageNo"), QStringLiteral("1")},
                                         {QStringLiteral("pageCount"), QStringLiteral("1")},
                                         {QStringLiteral("totalSize"), QString::number(records.size())}}},
                            {QStringLiteral("records"), records}},
                true, true);
        } else if (code == QLatin1String("T108")) {
            const QString number = in.value(QStringLiteral("invoiceNo")).toString();
            // Fiscal numbers are distinct, so at most one document matches, invoice or credit
            // note. The reply stays empty until then, which is how the test below knows that
            // nothing was found.
            for (const Document& d : std::as_const(m_documents))
                if (d.fiscalNumber == number)
                    reply = seal(d.content, true, true);
            if (reply.isEmpty())
                return refuse(QStringLiteral("2178"), QStringLiteral("The invoice does not exist"));
        } else if (code == QLatin1String("T130")) {
            QJsonArray refused;
            // Codes are registered one by one and only the refused ones are reported, so an empty
            // list means that all were taken. A code given twice in one request is registered the
            // first time and refused with 601 the second.
            for (const QJsonValue& item : document.array()) {
                const QString goodsCode = item[QStringLiteral("goodsCode")].toString();
                if (m_goods.contains(goodsCode))
                    refused.append(QJsonObject{
                        {QStringLiteral("goodsCode"), goodsCode},
                        {QStringLiteral("returnCode"), QStringLiteral("601")},
                        {QStringLiteral("returnMessage"), QStringLiteral("goodsCode already exists")}});
                else
                    m_goods.append(goodsCode);
            }
            reply = seal(refused, true);
        } else if (code == QLatin1String("T131")) {
            // The stock change is kept as sent for stockChanges() to return, and the empty list
            // reports no refused item.
            m_stock.append(in);
            reply = seal(QJsonArray{}, true);
        } else {
            return refuse(QStringLiteral("11"), QStringLiteral("The interface code is not known"));
        }
        // Copied under the lock, since another thread may replace the hook while this copy runs.
        hook = m_hook;
    }
    // Reached only by requests that were not refused, and `stored` is set only by T109 and T110.
    // The reply waits until the hook returns, so a test can act between the storing and the
    // answer.
    if (stored && hook)
        hook(*stored);
    return reply;
}
