#pragma once

#include <QString>
#include <cstdint>

// How passwords are stored in users.password: a salted, deliberately slow Argon2id hash in its
// self-describing text form ("$argon2id$v=19$m=65536,t=2,p=1$<salt>$<hash>", under 100
// characters), so that a stolen file or backup gives no password away cheaply and two accounts
// with the same password store different texts. Files of the first version hold an unsalted
// SHA-256 (64 lower-case hexadecimal digits); those still verify, and a successful sign-in
// replaces them (isOutdated).
namespace PasswordHash {

// The work of one hash: memory in KiB, passes over it, lanes. About 100 ms on a till.
struct Cost {
    std::uint32_t memoryKiB = 65536;
    std::uint32_t passes = 2;
    std::uint32_t lanes = 1;
    bool operator==(const Cost&) const = default;
};
Cost cost();
// Test suites hash thousands of passwords and set a light cost; the application never does.
void setCost(const Cost& cost);

// A new hash with a fresh random salt.
QString make(const QString& password);
// Whether the password is the one the stored text was made from (either form). Takes as long for
// a wrong password as for a right one.
bool matches(const QString& stored, const QString& password);
// Takes as long as matches() on a real hash and matches nothing: the check of a user name that
// does not exist costs the same time as that of one that does.
void spendMatchTime(const QString& password);
// True for a stored text that is not an Argon2id hash at the current cost (a first-version
// SHA-256, or a cheaper hash): the next successful sign-in stores a new one.
bool isOutdated(const QString& stored);

// The first version's form: the SHA-256 of the UTF-8 bytes as 64 lower-case hexadecimal digits.
QString legacySha256(const QString& password);

} // namespace PasswordHash
