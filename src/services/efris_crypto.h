#pragma once

#include "util/app_error.h"

#include <QByteArray>
#include <QString>
#include <memory>

struct evp_pkey_st;

// The cryptography that URA's EFRIS interface prescribes, done by OpenSSL: RSA keys (PKCS#1 v1.5
// encryption of the symmetric key, SHA1withRSA signatures of every message), AES in ECB mode with
// PKCS#7 padding for the messages' content, and gzip for content sent compressed. ECB and SHA-1
// are weak choices, but they are what the service speaks; the channel itself is TLS.
namespace EfrisCrypto {

// A key that cannot be read, a signature that does not verify, a text that does not decrypt. The
// text never holds key material.
class CryptoError final : public AppError {
public:
    using AppError::AppError;
};

// An RSA key: a private key (which also holds its public half) or a public key alone.
class RsaKey final {
public:
    RsaKey() = default;

    static RsaKey generate(int bits = 2048);
    // A PEM private key (PKCS#8 or traditional, encrypted with the passphrase when it is) or a PEM
    // public key (SubjectPublicKeyInfo).
    static RsaKey fromPem(const QByteArray& pem, const QByteArray& passphrase = {});
    // The private key of a PKCS#12 file (.p12, .pfx), as URA's key tools write them.
    static RsaKey fromPkcs12(const QByteArray& der, const QByteArray& password);
    // A private key in any of the forms above, told apart by its content.
    static RsaKey fromFile(const QByteArray& content, const QByteArray& password);
    // A public key as the service passes it: the base64 text of its DER SubjectPublicKeyInfo.
    static RsaKey fromPublicBase64(const QByteArray& base64);

    bool isNull() const { return !m_key; }
    bool hasPrivate() const { return m_private; }
    int bits() const;

    QByteArray privatePem() const; // unencrypted PKCS#8: store it where only its owner reads it
    QByteArray publicPem() const;
    QByteArray publicBase64() const;
    // SHA-256 of the public key's DER, as hex pairs: names a key without showing it.
    QString fingerprint() const;

    QByteArray sign(const QByteArray& data) const; // SHA1withRSA, private key
    bool verify(const QByteArray& data, const QByteArray& signature) const;
    QByteArray encrypt(const QByteArray& plain) const;  // public key, PKCS#1 v1.5
    QByteArray decrypt(const QByteArray& cipher) const; // private key, PKCS#1 v1.5

    evp_pkey_st* handle() const { return m_key.get(); }

private:
    RsaKey(evp_pkey_st* key, bool hasPrivate);
    std::shared_ptr<evp_pkey_st> m_key;
    bool m_private = false;
};

// AES-128, -192 or -256 (by the key's length) in ECB mode with PKCS#7 padding.
QByteArray aesEncrypt(const QByteArray& key, const QByteArray& plain);
QByteArray aesDecrypt(const QByteArray& key, const QByteArray& cipher);

QByteArray gzip(const QByteArray& data);
QByteArray gunzip(const QByteArray& data);

QByteArray randomBytes(int count);

} // namespace EfrisCrypto
