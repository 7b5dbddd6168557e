/*
 * Turns a password into the text that is stored for it, and checks a password against such a text.
 * make() draws a salt and passes it with the current cost to argon2Text(), while matches() first
 * tells the two stored forms apart and then checks in the way that fits. The current cost is
 * shared state, copied in and out under a mutex, so a hash works on its own copy.
 */
#include "database/password_hash.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <argon2.h>
#include <array>
#include <mutex>
#include <vector>

namespace PasswordHash {
namespace {

constexpr std::size_t saltBytes = 16;
constexpr std::size_t hashBytes = 32;

std::mutex costMutex;
Cost currentCost;

QString argon2Text(const QByteArray& password, const Cost& work, const std::array<quint32, 4>& salt)
{
    const std::size_t length =
        argon2_encodedlen(work.passes, work.memoryKiB, work.lanes, saltBytes, hashBytes, Argon2_id);
    std::vector<char> encoded(length + 1, '\0');
    const int rc = argon2id_hash_encoded(work.passes, work.memoryKiB, work.lanes, password.constData(),
                                         std::size_t(password.size()), salt.data(), saltBytes, hashBytes,
                                         encoded.data(), encoded.size());
    if (rc != ARGON2_OK) // only memory exhaustion can make this fail
        throw std::runtime_error(std::string("Cannot hash the password: ") + argon2_error_message(rc));
    return QString::fromLatin1(encoded.data());
}

bool isLegacy(const QString& stored)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(stored).hasMatch();
}

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Differing bits are gathered with OR and never cleared, so one unequal byte anywhere leaves
    // this above 0.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

Cost cost()
{
    const std::lock_guard lock(costMutex);
    return currentCost;
}

void setCost(const Cost& work)
{
    const std::lock_guard lock(costMutex);
    currentCost = work;
}

QString make(const QString& password)
{
    // Four 32-bit words make the 16 salt bytes, as fillRange() fills whole words.
    std::array<quint32, 4> salt{};
    static_assert(sizeof(salt) == saltBytes);
    QRandomGenerator::system()->fillRange(salt.data(), salt.size());
    return argon2Text(password.toUtf8(), cost(), salt);
}

QString legacySha256(const QString& password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool matches(const QString& stored, const QString& password)
{
    if (isLegacy(stored))
        return sameBytes(stored.toLatin1(), legacySha256(password).toLatin1());
    if (!stored.startsWith(QLatin1String("$argon2id$")))
        return false;
    const QByteArray encoded = stored.toLatin1();
    const QByteArray bytes = password.toUtf8();
    // The cost and salt are read from the stored text, not from cost(), so hashes made before a
    // setCost() still verify.
    return argon2id_verify(encoded.constData(), bytes.constData(), std::size_t(bytes.size())) == ARGON2_OK;
}

void spendMatchTime(const QString& password)
{
    static const QString decoy = make(QStringLiteral("no account has this password"));
    matches(decoy, password);
}

// A text of another form, such as the legacy one, counts as outdated. Otherwise lower memory or
// fewer passes than now suffices: t=2 is outdated when the current cost has 3 passes, but t=4 is
// not.
bool isOutdated(const QString& stored)
{
    static const QRegularExpression form(
        QStringLiteral("^\\$argon2id\\$v=19\\$m=(\\d+),t=(\\d+),p=(\\d+)\\$"));
    const QRegularExpressionMatch match = form.match(stored);
    if (!match.hasMatch())
        return true;
    const Cost current = cost();
    return match.captured(1).toUInt() < current.memoryKiB || match.captured(2).toUInt() < current.passes;
}

} // namespace PasswordHash
