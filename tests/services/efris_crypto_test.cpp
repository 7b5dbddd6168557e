// The fiscal service's cryptography, judged by the openssl command line (an implementation other
// than ours) and by published test vectors, so that the client and the stand-in cannot agree on a
// mistake.
#include "services/efris_crypto.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace EfrisCrypto;

namespace {

// Runs the tool with input on its standard input and returns what it printed. A failure ends the
// whole run with qFatal, because QVERIFY leaves a function by a plain return and cannot be used in
// one that has to return a value.
QByteArray openssl(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    // The arguments go to the program as a list without a shell in between, so paths need no
    // quoting.
    process.start(QStringLiteral("openssl"), arguments);
    process.write(input);
    // Closing the channel is what tells openssl that the input is complete; without it, a command
    // reading standard input would wait until the time limit.
    process.closeWriteChannel();
    // waitForFinished is false both when the tool could not be started and when it took longer
    // than 20 seconds, so a machine without openssl ends up here as well.
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        qFatal("openssl %s failed: %s", qPrintable(arguments.join(' ')),
               process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

// The file is closed when the QFile goes out of scope, so its bytes are on disk before another
// process opens it. A failing QVERIFY marks the test as failed but returns from this helper only,
// not from its caller.
void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Most checks run in both directions: what our code makes is read by an outside tool, and what the
// tool makes is read by our code. A mistake made alike in our two halves would pass a plain round
// trip but not this. The error cases expect a CryptoError.
class EfrisCryptoTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aesMatchesThePublishedVectorsAndOpenssl_data();
    void aesMatchesThePublishedVectorsAndOpenssl();
    void signaturesAndEncryptionInteroperateWithOpenssl();
    void keyFilesOpenWithTheirPasswordOnly();
    void gzipInteroperatesWithOpenssl();
};

void EfrisCryptoTest::aesMatchesThePublishedVectorsAndOpenssl_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("firstBlock");
    // NIST SP 800-38A, F.1.1 and F.1.5 (ECB, the first block).
    QTest::newRow("AES-128") << QByteArray::fromHex("2b7e151628aed2a6abf7158809cf4f3c")
                             << QByteArray::fromHex("6bc1bee22e409f96e93d7e117393172a")
                             << QByteArray::fromHex("3ad77bb40d7a3660a89ecaf32466ef97");
    // Same plain block as the row above with a 32-byte key: aesEncrypt is given no mode, so the
    // key's length has to choose between AES-128 and AES-256.
    QTest::newRow("AES-256") << QByteArray::fromHex(
                                    "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4")
                             << QByteArray::fromHex("6bc1bee22e409f96e93d7e117393172a")
                             << QByteArray::fromHex("f3eed1bdb5d2a03c064b5a7e3db181f8");
}

void EfrisCryptoTest::aesMatchesThePublishedVectorsAndOpenssl()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, firstBlock);
    const QByteArray cipher = aesEncrypt(key, plain);
    QCOMPARE(cipher.size(), 32); // a whole block of PKCS#7 padding follows a full block
    // ECB encrypts each block by itself, so the padding block that follows does not change the
    // first one, and it can be compared with the published value.
    QCOMPARE(cipher.left(16), firstBlock);
    QCOMPARE(aesDecrypt(key, cipher), plain);

    // The text is 34 bytes long, not a multiple of 16, so this covers a partly filled last block:
    // 14 bytes of padding bring it to 48.
    const QByteArray message = QByteArrayLiteral("{\"referenceNo\":\"RCP1767000000000\"}");
    const QString mode = key.size() == 16 ? QStringLiteral("-aes-128-ecb") : QStringLiteral("-aes-256-ecb");
    // -K takes the raw key in hex, so openssl derives nothing from a password and writes no salt
    // in front. Its default padding is PKCS#7, as ours has to be.
    const QByteArray theirs = openssl(
        {QStringLiteral("enc"), mode, QStringLiteral("-K"), QString::fromLatin1(key.toHex())}, message);
    // ECB has no initialization vector or other random part, so the same key and text must give
    // the very same bytes and can be compared directly.
    QCOMPARE(aesEncrypt(key, message), theirs);
    QCOMPARE(aesDecrypt(key, theirs), message);
    // One byte short leaves 47, which is not a whole number of blocks; it has to raise an error,
    // not return a shortened text.
    QVERIFY_THROWS_EXCEPTION(CryptoError, aesDecrypt(key, theirs.left(theirs.size() - 1)));
    // AES keys are 16, 24 or 32 bytes long; 15 has to be refused, not filled up.
    QVERIFY_THROWS_EXCEPTION(CryptoError, aesEncrypt(QByteArray(15, 'k'), message));
}

void EfrisCryptoTest::signaturesAndEncryptionInteroperateWithOpenssl()
{
    QTemporaryDir dir;
    const RsaKey key = RsaKey::generate(2048);
    QVERIFY(key.hasPrivate());
    QCOMPARE(key.bits(), 2048);
    // openssl reads keys and signatures from files. The directory, with the private key in it, is
    // removed when dir goes out of scope.
    write(dir.filePath(QStringLiteral("key.pem")), key.privatePem());
    write(dir.filePath(QStringLiteral("public.pem")), key.publicPem());
    const QByteArray data = QByteArrayLiteral("eyJjb250ZW50IjoiYmFzZTY0In0=");
    write(dir.filePath(QStringLiteral("data")), data);

    // Ours verifies with openssl's SHA1withRSA, and openssl's with ours.
    write(dir.filePath(QStringLiteral("ours.sig")), key.sign(data));
    // openssl ends its answer with a newline, hence trimmed(). A signature that does not match
    // makes it exit with an error, which stops the run inside openssl() before the comparison.
    QCOMPARE(openssl({QStringLiteral("dgst"), QStringLiteral("-sha1"), QStringLiteral("-verify"),
                      dir.filePath(QStringLiteral("public.pem")), QStringLiteral("-signature"),
                      dir.filePath(QStringLiteral("ours.sig")), dir.filePath(QStringLiteral("data"))})
                 .trimmed(),
             QByteArrayLiteral("Verified OK"));
    const QByteArray theirs =
        openssl({QStringLiteral("dgst"), QStringLiteral("-sha1"), QStringLiteral("-sign"),
                 dir.filePath(QStringLiteral("key.pem")), dir.filePath(QStringLiteral("data"))});
    // The key is rebuilt from its public half alone, to show that verifying and encrypting need no
    // more than that, and that signing and decrypting fail without the private half.
    const RsaKey publicOnly = RsaKey::fromPem(key.publicPem());
    QVERIFY(!publicOnly.hasPrivate());
    QVERIFY(publicOnly.verify(data, theirs));
    // One more byte changes the SHA-1 digest, so the signature may no longer match.
    QVERIFY(!publicOnly.verify(data + "x", theirs));
    QVERIFY(RsaKey::fromPublicBase64(key.publicBase64()).verify(data, theirs));
    // The fingerprint is the same with and without the private half, so it can tell whether two
    // keys belong together.
    QCOMPARE(RsaKey::fromPublicBase64(key.publicBase64()).fingerprint(), key.fingerprint());

    // The symmetric key as the service sends it: encrypted to the till's public key, PKCS#1 v1.5.
    const QByteArray secret = randomBytes(16).toBase64();
    // The secret is 16 bytes as 24 base64 characters, far below the 245 bytes that PKCS#1 v1.5
    // leaves in a 2048-bit key. Its padding is random, so the sealed bytes differ each time and
    // the decrypted text is compared instead.
    write(dir.filePath(QStringLiteral("sealed")), publicOnly.encrypt(secret));
    QCOMPARE(openssl({QStringLiteral("pkeyutl"), QStringLiteral("-decrypt"), QStringLiteral("-inkey"),
                      dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-pkeyopt"),
                      QStringLiteral("rsa_padding_mode:pkcs1"), QStringLiteral("-in"),
                      dir.filePath(QStringLiteral("sealed"))}),
             secret);
    // -pubin tells openssl that the -inkey file holds a public key; by default it expects a
    // private one.
    const QByteArray sealedByThem =
        openssl({QStringLiteral("pkeyutl"), QStringLiteral("-encrypt"), QStringLiteral("-pubin"),
                 QStringLiteral("-inkey"), dir.filePath(QStringLiteral("public.pem")),
                 QStringLiteral("-pkeyopt"), QStringLiteral("rsa_padding_mode:pkcs1")},
                secret);
    QCOMPARE(key.decrypt(sealedByThem), secret);
    QVERIFY_THROWS_EXCEPTION(CryptoError, publicOnly.sign(data));
    QVERIFY_THROWS_EXCEPTION(CryptoError, publicOnly.decrypt(sealedByThem));
}

void EfrisCryptoTest::keyFilesOpenWithTheirPasswordOnly()
{
    QTemporaryDir dir;
    const QString keyPath = dir.filePath(QStringLiteral("till.key"));
    const QString certificate = dir.filePath(QStringLiteral("till.crt"));
    const QString p12 = dir.filePath(QStringLiteral("till.p12"));
    const QByteArray password = "Kampala-2027";
    // -nodes leaves the key file unencrypted, so it can serve below as the reference read without
    // a password. -subj answers the questions that openssl would otherwise ask on the terminal.
    openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
             QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), keyPath,
             QStringLiteral("-out"), certificate, QStringLiteral("-days"), QStringLiteral("2"),
             QStringLiteral("-subj"), QStringLiteral("/CN=till")});
    // Puts the same key and its certificate into a PKCS#12 file under the password; nothing here
    // is a second key.
    openssl({QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"), keyPath,
             QStringLiteral("-in"), certificate, QStringLiteral("-out"), p12, QStringLiteral("-passout"),
             QStringLiteral("pass:") + QString::fromLatin1(password)});
    QFile p12File(p12);
    QVERIFY(p12File.open(QIODevice::ReadOnly));
    const QByteArray p12Bytes = p12File.readAll();
    QFile keyFile(keyPath);
    QVERIFY(keyFile.open(QIODevice::ReadOnly));
    // Every way of opening the key below is measured against this fingerprint.
    const RsaKey plain = RsaKey::fromFile(keyFile.readAll(), {});

    const RsaKey opened = RsaKey::fromFile(p12Bytes, password);
    QVERIFY(opened.hasPrivate());
    QCOMPARE(opened.fingerprint(), plain.fingerprint());
    // Written out instead of using the throwing macro because the text of the error is examined
    // too.
    try {
        RsaKey::fromFile(p12Bytes, "Entebbe#5521");
        QFAIL("a wrong password opened the key file");
    } catch (const CryptoError& e) {
        QVERIFY2(!e.text().contains(QLatin1String("Entebbe")),
                 qPrintable(e.text())); // never in an error text
    }
    // A PEM key encrypted with a passphrase, and a public key where a private one is asked for.
    const QByteArray encrypted =
        openssl({QStringLiteral("pkey"), QStringLiteral("-in"), keyPath, QStringLiteral("-aes256"),
                 QStringLiteral("-passout"), QStringLiteral("pass:") + QString::fromLatin1(password)});
    QCOMPARE(RsaKey::fromFile(encrypted, password).fingerprint(), plain.fingerprint());
    // A missing password has to end in an error like a wrong one does.
    QVERIFY_THROWS_EXCEPTION(CryptoError, RsaKey::fromFile(encrypted, {}));
    // fromFile insists on a private key, unlike fromPem, which took a public one in the test
    // above.
    QVERIFY_THROWS_EXCEPTION(CryptoError, RsaKey::fromFile(plain.publicPem(), {}));
    QVERIFY_THROWS_EXCEPTION(CryptoError, RsaKey::fromFile("not a key", {}));
}

void EfrisCryptoTest::gzipInteroperatesWithOpenssl()
{
    // The text is 14 bytes repeated 200 times, 2800 in all, so the packed form has to stay under
    // 280.
    const QByteArray text = QByteArray("{\"records\":[]}").repeated(200);
    const QByteArray packed = gzip(text);
    QVERIFY(packed.size() < text.size() / 10);
    QCOMPARE(packed.left(2), QByteArray::fromHex("1f8b")); // gzip's own header, not zlib's
    QCOMPARE(gunzip(packed), text);
    QTemporaryDir dir;
    write(dir.filePath(QStringLiteral("c.gz")), packed);
    QProcess gunzipTool;
    // The outside judge for this format is the gzip tool, run directly because the helper above
    // starts nothing but openssl.
    gunzipTool.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), dir.filePath(QStringLiteral("c.gz"))});
    QVERIFY(gunzipTool.waitForFinished(10000));
    QCOMPARE(gunzipTool.readAllStandardOutput(), text);
    // Half a stream has to raise an error; returning the part that could be unpacked would pass
    // off a cut answer as a whole one.
    QVERIFY_THROWS_EXCEPTION(CryptoError, gunzip(packed.left(packed.size() / 2)));
}

QTEST_GUILESS_MAIN(EfrisCryptoTest)
#include "efris_crypto_test.moc"
