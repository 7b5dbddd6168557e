#pragma once

#include "services/efris_crypto.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// The one JSON envelope of URA's EFRIS system-to-system interface, which every call and answer
// travels in:
//
//   { "data": { "content": <base64>, "signature": <base64>,
//               "dataDescription": { "codeType": "0"|"1", "encryptCode": "1"|"2", "zipCode": "0"|"1" } },
//     "globalInfo": { "appId", "version", "dataExchangeId", "interfaceCode", "requestCode",
//                     "requestTime", "responseCode", "userName", "deviceMAC", "deviceNo", "tin", "brn",
//                     "taxpayerID", "longitude", "latitude", "agentType", "extendField" },
//     "returnStateInfo": { "returnCode", "returnMessage" } }
//
// The content is the message's own JSON, gzip-compressed when zipCode is "1", then AES-encrypted
// with the symmetric key when codeType is "1" (encryptCode "2"), then base64. The signature is
// SHA1withRSA over the content's base64 text by the sender's private key.
namespace Efris {

// The interface codes this till speaks.
namespace Code {
inline constexpr const char* serverTime = "T101";
inline constexpr const char* initialise = "T102";
inline constexpr const char* login = "T103";
inline constexpr const char* symmetricKey = "T104";
inline constexpr const char* invoiceQuery = "T106";
inline constexpr const char* invoiceDetails = "T108";
inline constexpr const char* invoiceUpload = "T109";
inline constexpr const char* creditNote = "T110";
inline constexpr const char* goodsUpload = "T130";
inline constexpr const char* stockMaintain = "T131";
} // namespace Code

inline const QString success = QStringLiteral("00");

// Times as the service writes and reads them, in Uganda's time (UTC+3, no daylight saving),
// whatever zone the till's own clock is set to.
QString requestTime(const QDateTime& moment);     // "yyyy-MM-dd HH:mm:ss"
QString serviceDateTime(const QDateTime& moment); // "dd/MM/yyyy HH:mm:ss"
QString serviceDate(const QDate& day);            // "dd/MM/yyyy"
// "dd/MM/yyyy HH:mm:ss" or "yyyy-MM-dd HH:mm:ss", read as Uganda's time; invalid otherwise.
QDateTime readServiceTime(const QString& text);

// Who is calling: the globalInfo of every request.
struct Caller {
    QString tin;
    QString deviceNo;
    QString brn;
};

// A message as sent or received, its content decoded.
struct Message {
    QString interfaceCode;
    QByteArray content;       // the message's own JSON text (empty for none)
    QByteArray sealedContent; // the content's base64 text as it travelled: what the signature signs
    QByteArray signature;
    bool encrypted = false;
    bool zipped = false;
    QString returnCode;
    QString returnMessage;
    QJsonObject globalInfo;
};

struct Sealing {
    const EfrisCrypto::RsaKey* signer = nullptr; // signs the content when set
    std::optional<QByteArray> aesKey;            // encrypts the content when set
    bool zip = false;
};

// A request envelope: the content sealed as asked, the caller's globalInfo with a new exchange id.
QByteArray request(const QString& interfaceCode, const QByteArray& content, const Caller& caller,
                   const QDateTime& now, const Sealing& sealing);

// Reads an envelope; decrypts with the key when the content says it is encrypted. Throws
// EfrisCrypto::CryptoError for an envelope that cannot be read or a content that does not decrypt.
Message read(const QByteArray& envelope, const std::optional<QByteArray>& aesKey);

} // namespace Efris
