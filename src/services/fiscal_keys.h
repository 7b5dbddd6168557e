#pragma once

#include "services/efris_crypto.h"

#include <QString>

class Folders;

// The keys of the fiscal service, kept in the application's data folder where only this user may
// read them (mode 0600): the till's private key, entered once from the key file URA's tools make
// (PEM or PKCS#12 with its password, which is not kept), and the service's public key, learned from
// the service. They are never shown, logged or put into an error text: the settings show a key's
// size and fingerprint only.
class FiscalKeys final {
public:
    explicit FiscalKeys(const Folders& folders);

    EfrisCrypto::RsaKey clientKey() const;
    EfrisCrypto::RsaKey serviceKey() const;
    // A certificate authority to trust besides the system's (PEM), for a service whose certificate
    // is of its own making (an offline enabler, a proxy): the file efris_authority.pem that the
    // installer puts beside the keys. Empty when there is none.
    QByteArray extraAuthority() const;
    // Reads the key file and keeps its private key; throws EfrisCrypto::CryptoError for a file that
    // holds none (or a wrong password) and AppError when it cannot be written. Gives the key.
    EfrisCrypto::RsaKey importClientKey(const QString& path, const QByteArray& password);
    void keepServiceKey(const EfrisCrypto::RsaKey& key);
    void removeClientKey();

    // "RSA 2048, fingerprint 3F:A2:…", or "None" when there is no key.
    static QString describe(const EfrisCrypto::RsaKey& key);

    static constexpr const char* authorityFile = "efris_authority.pem";
    QString authorityPath() const { return path(authorityFile); }

private:
    QString path(const char* name) const;
    void write(const char* name, const QByteArray& pem);

    const Folders& m_folders;
};
