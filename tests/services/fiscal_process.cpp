// A till's fiscal worker in a process of its own, to be killed while it sends: runs one pass of
// the fiscal queue over the database, with the EFRIS client made from the arguments, and writes
// "issued <n> refused <n> waiting <n>" when it lives to the end.
//
// fiscal_process <documents folder or server address> <service address> <authority PEM file>
//                <till key PEM file> <TIN> <device number>
#include "database/app_database.h"
#include "database/server_address.h"
#include "services/efris_device.h"
#include "services/fiscal_queue.h"
#include "services/fiscal_transport.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 7) {
        std::fputs(
            "usage: fiscal_process <documents folder or server address> <service address> <authority PEM> "
            "<till key PEM> <TIN> <device number>\n",
            stderr);
        return 2;
    }
    const QStringList args = app.arguments();
    AppDatabase database(ServerAddress::isServerAddress(args[1])
                             ? AppDatabase::openServer(args[1])
                             : AppDatabase::openConnection([folder = args[1]] { return folder; }));
    EfrisSettings settings;
    settings.address = args[2];
    settings.clientKey = EfrisCrypto::RsaKey::fromPem(contentOf(args[4]));
    settings.tin = args[5];
    settings.deviceNo = args[6];
    const QByteArray authority = contentOf(args[3]);
    FiscalQueue queue(database, [settings, authority] {
        return std::make_unique<EfrisDevice>(settings,
                                             std::make_shared<HttpsTransport>(QList<QByteArray>{authority}));
    });
    try {
        const FiscalQueue::Pass pass = queue.runPass();
        std::printf("issued %d refused %d waiting %d\n", pass.issued, pass.refused, pass.waiting);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(errorText(e)));
        return 1;
    }
    return 0;
}
