// One till beside another on the same database file: sells two batches over and over through the
// application's own sale recording, then writes "<stored> <refused>" on standard output.
//
// till_process <documents folder> <scarce drug id> <plentiful drug id> <attempts>
// It writes "ready" once the file is open and starts selling when a line arrives on standard input,
// so that both tills sell at the same time.
#include "database/app_database.h"
#include "database/dialect.h"
#include "database/operations_sales.h"
#include "database/server_address.h"
#include "util/futures.h"

#include <QCoreApplication>
#include <QDateTime>
#include <cstdio>
#include <sqlite3.h>

namespace {

SaleItemsCompanion line(qint64 drugId, qint64 quantity)
{
    return SaleItemsCompanion{.drugId = drugId,
                              .drugName = QStringLiteral("Drug %1").arg(drugId),
                              .batchNumber = QStringLiteral("B%1").arg(drugId),
                              .quantity = quantity,
                              .unitPrice = 100.0,
                              .totalPrice = 100.0 * double(quantity)};
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fputs(
            "usage: till_process <documents folder or server address> <scarce drug id> <plentiful drug id> "
            "<attempts>\n",
            stderr);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const qint64 scarce = QByteArray(argv[2]).toLongLong();
    const qint64 plentiful = QByteArray(argv[3]).toLongLong();
    const int attempts = QByteArray(argv[4]).toInt();

    AppDatabase database(ServerAddress::isServerAddress(folder)
                             ? AppDatabase::openServer(folder)
                             : AppDatabase::openConnection([folder] { return folder; }));
    try {
        // A loaded machine may keep the other till's transaction open for a while: waiting long is
        // what a till should do here, and failing on the lock would not be the behaviour under test.
        Futures::waitFor(database.run([](Connection& c) {
            c.ensureOpen();
            if (!c.isServer()) // a server queues the second writer on the row itself
                sqlite3_busy_timeout(c.handle(), 120000);
        }));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(errorText(e)));
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    char go[16];
    if (!std::fgets(go, sizeof go, stdin))
        return 2;

    int stored = 0;
    int refused = 0;
    for (int i = 0; i < attempts; ++i) {
        const qint64 quantity = 1 + i % 3;
        const QDateTime now = QDateTime::currentDateTime();
        SaleDraft draft;
        draft.sale = SalesCompanion{.receiptNumber = Ops::receiptNumberAt(now),
                                    .totalAmount = 100.0 * double(quantity + 1),
                                    .finalAmount = 100.0 * double(quantity + 1),
                                    .paymentMethod = QStringLiteral("Cash"),
                                    .cashierId = 1,
                                    .saleDate = now};
        draft.items = {line(scarce, quantity), line(plentiful, 1)};
        try {
            Futures::waitFor(recordSale(database, draft));
            ++stored;
        } catch (const NotEnoughStock&) {
            ++refused;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", qPrintable(errorText(e)));
            return 1;
        }
    }
    std::printf("%d %d\n", stored, refused);
    return 0;
}
