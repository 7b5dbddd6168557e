#include "support/test_environment.h"

#include "database/password_hash.h"
#include "platform/folders.h"
#include "platform/preference_store.h"
#include "services/auth_service.h"
#include "services/startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {
// Tests hash passwords by the thousand: a light cost keeps them quick. The hash stays the real
// Argon2id form; password_hash_test checks the application's own cost.
const bool lightPasswordHashes = [] {
    PasswordHash::setCost(TestEnvironment::lightHashCost);
    return true;
}();
} // namespace

TestEnvironment::TestEnvironment(Backing backing) : TestEnvironment(backing, nullptr) {}

TestEnvironment::TestEnvironment(std::unique_ptr<PrintService> printService)
    : TestEnvironment(Backing::Suite, std::move(printService))
{
}

TestEnvironment::TestEnvironment(Backing backing, std::unique_ptr<PrintService> printer)
{
    QDir(m_dir.path()).mkpath(QStringLiteral("Downloads"));
    auto dialogs = std::make_unique<FakeFileDialogs>();
    m_dialogs = dialogs.get();
    if (!printer) {
        auto fake = std::make_unique<FakePrintService>();
        m_printer = fake.get();
        printer = std::move(fake);
    }
    if (backing == Backing::Suite && ServerSchema::wanted()) {
        m_server = std::make_unique<ServerSchema>();
        QDir(m_dir.path()).mkpath(QStringLiteral("Documents")); // in a file run the database file makes it
    }
    m_context = std::make_unique<AppContext>(
        AppContext::Platform{std::make_unique<FixedFolders>(documentsDir(), downloadsDir()),
                             std::make_unique<PreferenceStore>(preferencesFile()), std::move(dialogs),
                             std::move(printer), m_server ? m_server->url() : QString()});
}

TestEnvironment::~TestEnvironment()
{
    m_context.reset();
    // Let queued deliveries of the finished database drain.
    QCoreApplication::sendPostedEvents();
}

QString TestEnvironment::databaseFile() const
{
    return QDir(documentsDir()).filePath(QString::fromLatin1(AppDatabase::fileName));
}

InitialPasswords TestEnvironment::initialPasswords()
{
    return {QStringLiteral("admin-pass-1"), QStringLiteral("cashier-pass-1"), QStringLiteral("stock-pass-1")};
}

void TestEnvironment::seed()
{
    seedDatabase(db(), initialPasswords());
}

void TestEnvironment::signInAs(const QString& username)
{
    const InitialPasswords p = initialPasswords();
    const QString password = username == QLatin1String("admin")     ? p.admin
                             : username == QLatin1String("cashier") ? p.cashier
                                                                    : p.stockManager;
    if (!wait(auth().login(username, password)))
        qFatal("sign-in as %s failed", qPrintable(username));
}

qint64 TestEnvironment::exec(const QString& sql, const QVariantList& args)
{
    return wait(db().run([=](Connection& c) { return c.execute(sql, args); }));
}

QVariant TestEnvironment::scalar(const QString& sql, const QVariantList& args)
{
    return wait(db().run([=](Connection& c) { return c.scalar(sql, args); }));
}

qint64 TestEnvironment::count(const QString& table)
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).toLongLong();
}

void settle(TestEnvironment& env)
{
    env.scalar(QStringLiteral("SELECT 1"));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString failureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const DatabaseError& e) {
        return e.text();
    }
    return {};
}
