#include "services/efris_crypto.h"

#include <QCryptographicHash>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <zlib.h>

namespace EfrisCrypto {

namespace {

// The first reason OpenSSL gives, after our own words; the queue is cleared either way.
[[noreturn]] void fail(const QString& what)
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        throw CryptoError(what);
    char reason[256];
    ERR_error_string_n(code, reason, sizeof reason);
    throw CryptoError(what + QStringLiteral(" (") + QString::fromLatin1(reason) + QLatin1Char(')'));
}

struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Bio = std::unique_ptr<BIO, BioDeleter>;

Bio readBio(const QByteArray& data)
{
    return Bio(BIO_new_mem_buf(data.constData(), int(data.size())));
}

QByteArray drain(BIO* bio)
{
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, qsizetype(size));
}

struct ContextDeleter {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
template <class T> using Owned = std::unique_ptr<T, ContextDeleter>;

const EVP_CIPHER* aesFor(const QByteArray& key)
{
    switch (key.size()) {
    case 16:
        return EVP_aes_128_ecb();
    case 24:
        return EVP_aes_192_ecb();
    case 32:
        return EVP_aes_256_ecb();
    default:
        throw CryptoError(QStringLiteral("The symmetric key has %1 bytes, not 16, 24 or 32").arg(key.size()));
    }
}

QByteArray aes(const QByteArray& key, const QByteArray& input, bool encrypting)
{
    const EVP_CIPHER* cipher = aesFor(key);
    Owned<EVP_CIPHER_CTX> context(EVP_CIPHER_CTX_new());
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.constData());
    if (!context ||
        EVP_CipherInit_ex(context.get(), cipher, nullptr, keyBytes, nullptr, encrypting ? 1 : 0) != 1)
        fail(QStringLiteral("The symmetric cipher cannot start"));
    QByteArray out(input.size() + EVP_CIPHER_block_size(cipher), Qt::Uninitialized);
    int written = 0;
    int last = 0;
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(context.get(), outBytes, &written,
                         reinterpret_cast<const unsigned char*>(input.constData()), int(input.size())) != 1 ||
        EVP_CipherFinal_ex(context.get(), outBytes + written, &last) != 1)
        fail(encrypting ? QStringLiteral("The content cannot be encrypted")
                        : QStringLiteral("The content cannot be decrypted with the symmetric key"));
    out.resize(written + last);
    return out;
}

} // namespace

RsaKey::RsaKey(evp_pkey_st* key, bool hasPrivate) : m_key(key, EVP_PKEY_free), m_private(hasPrivate) {}

RsaKey RsaKey::generate(int bits)
{
    EVP_PKEY* key = EVP_RSA_gen(unsigned(bits));
    if (!key)
        fail(QStringLiteral("No RSA key could be made"));
    return RsaKey(key, true);
}

RsaKey RsaKey::fromPem(const QByteArray& pem, const QByteArray& passphrase)
{
    // A passphrase is handed over as the callback's argument: OpenSSL's default callback takes it
    // as the passphrase, and an empty one refuses an encrypted key instead of prompting.
    QByteArray pass = passphrase;
    pass.append('\0');
    if (pem.contains("PRIVATE KEY")) {
        Bio bio = readBio(pem);
        EVP_PKEY* key = PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, pass.data());
        if (!key)
            fail(QStringLiteral("The private key cannot be read (a wrong password, or not a PEM key)"));
        if (EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) {
            EVP_PKEY_free(key);
            throw CryptoError(QStringLiteral("The key is not an RSA key"));
        }
        return RsaKey(key, true);
    }
    Bio bio = readBio(pem);
    EVP_PKEY* key = PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr);
    if (!key)
        fail(QStringLiteral("The public key cannot be read"));
    return RsaKey(key, false);
}

RsaKey RsaKey::fromPkcs12(const QByteArray& der, const QByteArray& password)
{
    Bio bio = readBio(der);
    PKCS12* p12 = d2i_PKCS12_bio(bio.get(), nullptr);
    if (!p12)
        fail(QStringLiteral("The file is not a PKCS#12 key file"));
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    STACK_OF(X509)* chain = nullptr;
    const QByteArray pass = password + '\0';
    const int parsed = PKCS12_parse(p12, pass.constData(), &key, &certificate, &chain);
    PKCS12_free(p12);
    X509_free(certificate);
    sk_X509_pop_free(chain, X509_free);
    if (parsed != 1 || !key) {
        EVP_PKEY_free(key);
        fail(QStringLiteral("The key file cannot be opened (a wrong password?)"));
    }
    if (EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) {
        EVP_PKEY_free(key);
        throw CryptoError(QStringLiteral("The key is not an RSA key"));
    }
    return RsaKey(key, true);
}

RsaKey RsaKey::fromFile(const QByteArray& content, const QByteArray& password)
{
    const RsaKey key =
        content.contains("-----BEGIN") ? fromPem(content, password) : fromPkcs12(content, password);
    if (!key.hasPrivate())
        throw CryptoError(QStringLiteral("The file holds a public key only: choose the private key"));
    return key;
}

RsaKey RsaKey::fromPublicBase64(const QByteArray& base64)
{
    const QByteArray der = QByteArray::fromBase64(base64.trimmed());
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.constData());
    EVP_PKEY* key = d2i_PUBKEY(nullptr, &bytes, long(der.size()));
    if (!key)
        fail(QStringLiteral("The service's public key cannot be read"));
    return RsaKey(key, false);
}

int RsaKey::bits() const
{
    return m_key ? EVP_PKEY_get_bits(m_key.get()) : 0;
}

QByteArray RsaKey::privatePem() const
{
    if (!m_private)
        throw CryptoError(QStringLiteral("There is no private key"));
    Bio bio(BIO_new(BIO_s_mem()));
    if (PEM_write_bio_PKCS8PrivateKey(bio.get(), m_key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        fail(QStringLiteral("The private key cannot be written"));
    return drain(bio.get());
}

QByteArray RsaKey::publicPem() const
{
    Bio bio(BIO_new(BIO_s_mem()));
    if (!m_key || PEM_write_bio_PUBKEY(bio.get(), m_key.get()) != 1)
        fail(QStringLiteral("The public key cannot be written"));
    return drain(bio.get());
}

QByteArray RsaKey::publicBase64() const
{
    unsigned char* der = nullptr;
    const int size = m_key ? i2d_PUBKEY(m_key.get(), &der) : -1;
    if (size <= 0)
        fail(QStringLiteral("The public key cannot be written"));
    const QByteArray out = QByteArray(reinterpret_cast<const char*>(der), size).toBase64();
    OPENSSL_free(der);
    return out;
}

QString RsaKey::fingerprint() const
{
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromBase64(publicBase64()), QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.toHex(':').left(47)).toUpper(); // the first 16 bytes
}

QByteArray RsaKey::sign(const QByteArray& data) const
{
    if (!m_private)
        throw CryptoError(QStringLiteral("There is no private key to sign with"));
    Owned<EVP_MD_CTX> context(EVP_MD_CTX_new());
    size_t size = 0;
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha1(), nullptr, m_key.get()) != 1 ||
        EVP_DigestSign(context.get(), nullptr, &size,
                       reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size())) != 1)
        fail(QStringLiteral("The message cannot be signed"));
    QByteArray signature(qsizetype(size), Qt::Uninitialized);
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size())) != 1)
        fail(QStringLiteral("The message cannot be signed"));
    signature.resize(qsizetype(size));
    return signature;
}

bool RsaKey::verify(const QByteArray& data, const QByteArray& signature) const
{
    if (!m_key)
        return false;
    Owned<EVP_MD_CTX> context(EVP_MD_CTX_new());
    const bool good =
        context && EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha1(), nullptr, m_key.get()) == 1 &&
        EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                         size_t(signature.size()), reinterpret_cast<const unsigned char*>(data.constData()),
                         size_t(data.size())) == 1;
    ERR_clear_error();
    return good;
}

QByteArray RsaKey::encrypt(const QByteArray& plain) const
{
    Owned<EVP_PKEY_CTX> context(m_key ? EVP_PKEY_CTX_new(m_key.get(), nullptr) : nullptr);
    size_t size = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(plain.constData());
    if (!context || EVP_PKEY_encrypt_init(context.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1 ||
        EVP_PKEY_encrypt(context.get(), nullptr, &size, in, size_t(plain.size())) != 1)
        fail(QStringLiteral("The text cannot be encrypted with the public key"));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (EVP_PKEY_encrypt(context.get(), reinterpret_cast<unsigned char*>(out.data()), &size, in,
                         size_t(plain.size())) != 1)
        fail(QStringLiteral("The text cannot be encrypted with the public key"));
    out.resize(qsizetype(size));
    return out;
}

QByteArray RsaKey::decrypt(const QByteArray& cipher) const
{
    if (!m_private)
        throw CryptoError(QStringLiteral("There is no private key to decrypt with"));
    Owned<EVP_PKEY_CTX> context(EVP_PKEY_CTX_new(m_key.get(), nullptr));
    size_t size = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(cipher.constData());
    if (!context || EVP_PKEY_decrypt_init(context.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1 ||
        EVP_PKEY_decrypt(context.get(), nullptr, &size, in, size_t(cipher.size())) != 1)
        fail(QStringLiteral("The text cannot be decrypted with the private key"));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (EVP_PKEY_decrypt(context.get(), reinterpret_cast<unsigned char*>(out.data()), &size, in,
                         size_t(cipher.size())) != 1)
        fail(QStringLiteral("The text cannot be decrypted with the private key"));
    out.resize(qsizetype(size));
    return out;
}

QByteArray aesEncrypt(const QByteArray& key, const QByteArray& plain)
{
    return aes(key, plain, true);
}

QByteArray aesDecrypt(const QByteArray& key, const QByteArray& cipher)
{
    return aes(key, cipher, false);
}

QByteArray gzip(const QByteArray& data)
{
    z_stream stream{};
    // 15 + 16: the largest window, with a gzip header and trailer rather than zlib's.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw CryptoError(QStringLiteral("The content cannot be compressed"));
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw CryptoError(QStringLiteral("The content cannot be compressed"));
    out.resize(qsizetype(stream.total_out));
    return out;
}

QByteArray gunzip(const QByteArray& data)
{
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 32) != Z_OK) // + 32: a gzip or a zlib header, as it comes
        throw CryptoError(QStringLiteral("The content cannot be decompressed"));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    QByteArray out;
    char buffer[16384];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        if (result == Z_BUF_ERROR && stream.avail_in == 0)
            break;
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw CryptoError(QStringLiteral("The content is not a complete gzip stream"));
    return out;
}

QByteArray randomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), count) != 1)
        fail(QStringLiteral("No random bytes could be drawn"));
    return out;
}

} // namespace EfrisCrypto
