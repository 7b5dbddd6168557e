/*
 * Builds and reads the JSON envelopes exchanged with the EFRIS service, and converts times to and
 * from the service's zone. A request's content passes through gzip, AES and base64 in that order,
 * each of the first two only when asked for, and the signature is made last, over the base64 text.
 * Reading undoes the same steps backwards, guided by the flags in the envelope. The functions keep
 * no session state: keys, caller and time come in as arguments, and acting on the return code is
 * left to the caller.
 */
#include "services/efris_envelope.h"

#include <QJsonDocument>
#include <QTimeZone>

namespace Efris {

namespace {

const QTimeZone& uganda()
{
    // The zone is a fixed offset in seconds, so it needs no time zone database on the computer.
    static const QTimeZone zone(3 * 3600);
    return zone;
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

QString requestTime(const QDateTime& moment)
{
    // The moment is converted, not relabelled: 09:00:00 UTC is written as 12:00:00.
    return moment.toTimeZone(uganda()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString serviceDateTime(const QDateTime& moment)
{
    return moment.toTimeZone(uganda()).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString serviceDate(const QDate& day)
{
    // A bare date has no zone, so nothing is converted; the caller chooses which day is meant.
    return day.toString(QStringLiteral("dd/MM/yyyy"));
}

QDateTime readServiceTime(const QString& text)
{
    for (const QString& pattern :
         {QStringLiteral("dd/MM/yyyy HH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm:ss")}) {
        // The pattern must match the whole text, so at most one of the two can fit; only
        // surrounding blanks are forgiven.
        QDateTime moment = QDateTime::fromString(text.trimmed(), pattern);
        if (moment.isValid()) {
            // The parsed value carries the computer's local zone. Setting the zone keeps the clock
            // reading and changes the instant it stands for, so "12:00:00" becomes 09:00 UTC;
            // toTimeZone would shift the reading instead.
            moment.setTimeZone(uganda());
            return moment;
        }
    }
    return {};
}

QByteArray request(const QString& interfaceCode, const QByteArray& content, const Caller& caller,
                   const QDateTime& now, const Sealing& sealing)
{
    QByteArray body = content;
    // Compression comes before encryption because encrypted bytes hardly shrink, and read()
    // decrypts before it unzips. Empty content skips both steps and travels as an empty string.
    if (sealing.zip && !body.isEmpty())
        body = EfrisCrypto::gzip(body);
    if (sealing.aesKey && !body.isEmpty())
        body = EfrisCrypto::aesEncrypt(*sealing.aesKey, body);
    const QByteArray base64 = body.toBase64();
    // The signature covers the base64 text, so it must be computed after the last change to the
    // body. Without a signer or without content the field stays empty.
    const QByteArray signature =
        sealing.signer && !base64.isEmpty() ? sealing.signer->sign(base64).toBase64() : QByteArray();

    // The flags follow what was asked for in the sealing, not whether there was content: an empty
    // body with zip set still says "1". read() therefore tests for an empty body as well as for
    // the flag.
    const QJsonObject data{{QStringLiteral("content"), QString::fromLatin1(base64)},
                           {QStringLiteral("signature"), QString::fromLatin1(signature)},
                           {QStringLiteral("dataDescription"),
                            QJsonObject{{QStringLiteral("codeType"), flag(sealing.aesKey.has_value())},
                                        // "1": RSA (nothing encrypted yet), "2": AES with the symmetric key
                                        {QStringLiteral("encryptCode"),
                                         sealing.aesKey ? QStringLiteral("2") : QStringLiteral("1")},
                                        {QStringLiteral("zipCode"), flag(sealing.zip)}}}};
    // The exchange id is 16 random bytes, written as 32 hex digits, and is new for each envelope.
    const QJsonObject globalInfo{
        {QStringLiteral("appId"), QStringLiteral("AP04")},
        {QStringLiteral("version"), QStringLiteral("1.1.20191201")},
        {QStringLiteral("dataExchangeId"), QString::fromLatin1(EfrisCrypto::randomBytes(16).toHex())},
        {QStringLiteral("interfaceCode"), interfaceCode},
        {QStringLiteral("requestCode"), QStringLiteral("TP")},
        {QStringLiteral("requestTime"), requestTime(now)},
        {QStringLiteral("responseCode"), QStringLiteral("TA")},
        {QStringLiteral("userName"), QStringLiteral("admin")},
        {QStringLiteral("deviceMAC"), QStringLiteral("FFFFFFFFFFFF")},
        {QStringLiteral("deviceNo"), caller.deviceNo},
        {QStringLiteral("tin"), caller.tin},
        {QStringLiteral("brn"), caller.brn},
        {QStringLiteral("taxpayerID"), QStringLiteral("1")},
        {QStringLiteral("longitude"), QStringLiteral("32.5825")},
        {QStringLiteral("latitude"), QStringLiteral("0.3476")},
        {QStringLiteral("agentType"), QStringLiteral("0")},
        {QStringLiteral("extendField"),
         QJsonObject{{QStringLiteral("responseDateFormat"), QStringLiteral("dd/MM/yyyy")},
                     {QStringLiteral("responseTimeFormat"), QStringLiteral("dd/MM/yyyy HH:mm:ss")}}}};
    const QJsonObject envelope{
        {QStringLiteral("data"), data},
        {QStringLiteral("globalInfo"), globalInfo},
        {QStringLiteral("returnStateInfo"), QJsonObject{{QStringLiteral("returnCode"), QString()},
                                                        {QStringLiteral("returnMessage"), QString()}}}};
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

Message read(const QByteArray& envelope, const std::optional<QByteArray>& aesKey)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(envelope, &error);
    if (!document.isObject())
        throw EfrisCrypto::CryptoError(QStringLiteral("The answer is not an EFRIS message: ") +
                                       error.errorString());
    // Absent fields turn into empty objects and strings here instead of failing, so an envelope
    // without a codeType is taken as not encrypted.
    const QJsonObject root = document.object();
    const QJsonObject data = root.value(QStringLiteral("data")).toObject();
    const QJsonObject description = data.value(QStringLiteral("dataDescription")).toObject();
    const QJsonObject state = root.value(QStringLiteral("returnStateInfo")).toObject();

    Message message;
    message.globalInfo = root.value(QStringLiteral("globalInfo")).toObject();
    message.interfaceCode = message.globalInfo.value(QStringLiteral("interfaceCode")).toString();
    message.returnCode = state.value(QStringLiteral("returnCode")).toString();
    message.returnMessage = state.value(QStringLiteral("returnMessage")).toString();
    message.encrypted = description.value(QStringLiteral("codeType")).toString() == QLatin1String("1");
    message.zipped = description.value(QStringLiteral("zipCode")).toString() == QLatin1String("1");
    const QByteArray base64 = data.value(QStringLiteral("content")).toString().toLatin1();
    message.signature = QByteArray::fromBase64(data.value(QStringLiteral("signature")).toString().toLatin1());
    QByteArray body = QByteArray::fromBase64(base64);
    // An answer without content needs no key, even when it is flagged as encrypted.
    if (message.encrypted && !body.isEmpty()) {
        if (!aesKey)
            throw EfrisCrypto::CryptoError(
                QStringLiteral("The answer is encrypted, and no symmetric key is held"));
        body = EfrisCrypto::aesDecrypt(*aesKey, body);
    }
    if (message.zipped && !body.isEmpty())
        body = EfrisCrypto::gunzip(body);
    message.content = body;
    // The base64 text is kept as it arrived because the signature is made over it and not over the
    // decoded content.
    message.sealedContent = base64;
    return message;
}

} // namespace Efris
