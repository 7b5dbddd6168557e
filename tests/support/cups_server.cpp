/*
 * Runs a private print scheduler as a child process and offers tests queues that print to PDF. The
 * constructor checks for root and the installed programs, lays out the temporary folder, writes
 * the configuration, starts the scheduler and waits until its socket answers; where it gives up,
 * the reason stays in m_unavailable. After a good start, addQueue writes a queue's configuration
 * and registers it through run, and takeOutput collects what the queue printed. CUPS_SERVER ties
 * the steps together, as lpadmin and the code under test find the scheduler through it.
 */
#include "support/cups_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <cmath>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Replaces the whole file. It returns void because QVERIFY2 leaves the function with a bare return
// when the check fails.
void write(const QString& path, const QString& text)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(text.toUtf8());
}

// Out and AnonDirName share one folder, so a job lands there whether or not its user is known to
// the system. Spool, temporary files and log hang off the root and are common to all queues.
QString cupsPdfConfig(const QString& out, const QString& root)
{
    return QStringLiteral("Out %1\nAnonDirName %1\nSpool %2/cups-pdf-spool\nGSTmp %2/tmp\nLog %2/log\n"
                          "Grp root\nLabel 2\nTitlePref 0\n")
        .arg(out, root);
}

// True when something listens on the local socket.
bool answers(const QString& socketPath)
{
    const QByteArray name = QFile::encodeName(socketPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The name must leave room for a closing zero, which the zeroed address supplies: with a
    // 108-byte sun_path, 107 bytes is the longest name that fits.
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::copy(name.begin(), name.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    // Connecting is the whole test. A socket file with no listener behind it refuses the
    // connection, so the file's existence alone would not be enough.
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

} // namespace

CupsServer::CupsServer()
{
    // Returning early leaves m_cupsd unstarted, a state the destructor accepts.
    if (geteuid() != 0) {
        m_unavailable = QStringLiteral("the cups-pdf backend runs as root only");
        return;
    }
    if (!QFileInfo::exists(QStringLiteral("/usr/sbin/cupsd")) ||
        !QFileInfo::exists(QStringLiteral("/usr/lib/cups/backend/cups-pdf"))) {
        m_unavailable = QStringLiteral("cups and printer-driver-cups-pdf are not installed");
        return;
    }
    // Filters run as the scheduler's own user: the folders must be open to it.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::ExeOther);
    QDir root(m_dir.path());
    // Creating etc/ppd creates etc too, which has to exist before the configuration is written and
    // before it is mounted over /etc/cups.
    for (const char* folder : {"etc/ppd", "spool", "cache", "state", "log", "out", "cups-pdf-spool", "tmp"})
        root.mkpath(QString::fromLatin1(folder));
    // Qt's permission flags use one hex digit each for owner, user, group and other, so 0x7777
    // gives everyone read, write and execute (4 + 2 + 1). Filters under another user create their
    // temporary files here.
    QFile::setPermissions(path("tmp"), QFileDevice::Permissions(0x7777));
    const QString socket = path(QStringLiteral("cups.sock"));
    write(path("etc/cupsd.conf"),
          QStringLiteral("Listen %1\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                         "MaxJobs 0\nPreserveJobHistory Yes\n"
                         "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n")
              .arg(socket));
    // Programs and shared data come from the installed CUPS, while all that the scheduler writes
    // goes below the temporary folder.
    write(path("etc/cups-files.conf"),
          QStringLiteral("RequestRoot %1/spool\nTempDir %1/tmp\nCacheDir %1/cache\nStateDir %1/state\n"
                         "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\nAccessLog %1/log/access_log\n"
                         "ErrorLog %1/log/error_log\nPageLog %1/log/page_log\nPrintcap %1/printcap\n"
                         "SystemGroup root\n")
              .arg(m_dir.path()));
    write(path("etc/cups-pdf.conf"), cupsPdfConfig(path("out"), m_dir.path()));

    // Merged output lets the failure text below include what the shell, mount or cupsd printed to
    // standard error.
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    // The shell takes the second "sh" as $0 and the etc folder as $1. A failed mount ends the
    // shell before cupsd starts. With exec and -f, cupsd stays in the foreground as the very
    // process QProcess started, so terminate() reaches it.
    m_cupsd.start(
        QStringLiteral("unshare"),
        {QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
         QStringLiteral("mount --bind \"$1\" /etc/cups && exec /usr/sbin/cupsd -f -c \"$1/cupsd.conf\" "
                        "-s \"$1/cups-files.conf\""),
         QStringLiteral("sh"), path("etc")});
    // Ready once it answers on its socket (or gone, with its reason).
    const bool answering =
        QTest::qWaitFor([&] { return m_cupsd.state() == QProcess::NotRunning || answers(socket); }, 15000);
    // The wait also ends with true when the process has died, hence the second test of the state.
    // After a timeout the process may still be running, and the destructor stops it.
    if (!answering || m_cupsd.state() == QProcess::NotRunning) {
        m_unavailable = QStringLiteral("the private cupsd did not start: ") +
                        QString::fromLocal8Bit(m_cupsd.readAll()).trimmed();
        return;
    }
    qputenv("CUPS_SERVER", socket.toLocal8Bit());
}

CupsServer::~CupsServer()
{
    // The scheduler must be gone before the members are destroyed, because m_dir then deletes the
    // folder it works in. It gets 10 seconds to end by itself, and after a kill 5 more.
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(10000)) {
            m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
    }
    qunsetenv("CUPS_SERVER");
}

// waitForFinished is also false when the program cannot be started, so a missing command fails the
// test here as a timeout does.
void CupsServer::run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    QVERIFY2(process.waitForFinished(30000), qPrintable(program));
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             qPrintable(program + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAll())));
}

void CupsServer::addQueue(const QString& name, const QString& ppd, const QStringList& options)
{
    // Each queue has its own output folder: cups-pdf reads cups-pdf-<name>.conf for "cups-pdf:/<name>".
    const QString out = path(QStringLiteral("out/") + name);
    QDir().mkpath(out);
    // The configuration is in place before lpadmin creates the queue, so the first job already
    // finds its output folder. After -p, lpadmin's -E enables the queue and lets it accept jobs;
    // before -p it would ask for encryption.
    write(path(QStringLiteral("etc/cups-pdf-%1.conf").arg(name)), cupsPdfConfig(out, m_dir.path()));
    // pdftocairo, as cups-pdf's Debian notes advise, keeps the text of the PDF readable.
    QStringList arguments{QStringLiteral("-p"),
                          name,
                          QStringLiteral("-E"),
                          QStringLiteral("-v"),
                          QStringLiteral("cups-pdf:/") + name,
                          QStringLiteral("-P"),
                          ppd,
                          QStringLiteral("-o"),
                          QStringLiteral("pdftops-renderer-default=pdftocairo")};
    for (const QString& option : options)
        arguments << QStringLiteral("-o") << option;
    run(QStringLiteral("lpadmin"), arguments);
}

QByteArray CupsServer::takeOutput(const QString& queue)
{
    QDir out(path(QStringLiteral("out/") + queue));
    // QDir::Time puts the newest file first, so files.first() is the latest job's PDF.
    const QStringList files = out.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time);
    if (files.isEmpty())
        return {};
    QFile file(out.filePath(files.first()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // Older PDFs go as well, so the next call can return only something printed after this one.
    for (const QString& name : files)
        out.remove(name);
    return bytes;
}

// Builds a PPD from four lists with one line per roll. The first roll becomes the default in all
// four, so the list needs at least one entry.
QString CupsServer::fixedRollDriver(const QString& name, const QList<QSizeF>& rollsMm)
{
    QString sizes;
    QString regions;
    QString areas;
    QString dimensions;
    QString first;
    for (const QSizeF& roll : rollsMm) {
        // Whole millimetres name the size: 80 x 200 becomes X80MMY200MM. Rolls that round to the
        // same numbers would share a key.
        const QString key =
            QStringLiteral("X%1MMY%2MM").arg(std::lround(roll.width())).arg(std::lround(roll.height()));
        const QString label =
            QStringLiteral("%1 x %2 mm").arg(std::lround(roll.width())).arg(std::lround(roll.height()));
        // A point is 1/72 inch and an inch 25.4 mm, so 80 x 200 mm gives "227 567" (226.77 and
        // 566.93 rounded).
        const QString points = QStringLiteral("%1 %2")
                                   .arg(std::lround(roll.width() * 72 / 25.4))
                                   .arg(std::lround(roll.height() * 72 / 25.4));
        const QString setup =
            QStringLiteral("\"<</PageSize[%1]/ImagingBBox null>>setpagedevice\"").arg(points);
        if (first.isEmpty())
            first = key;
        sizes += QStringLiteral("*PageSize %1/%2: %3\n").arg(key, label, setup);
        regions += QStringLiteral("*PageRegion %1/%2: %3\n").arg(key, label, setup);
        // The printable area starts at 0 0 and spans the full size, which leaves no margins.
        areas += QStringLiteral("*ImageableArea %1: \"0 0 %2\"\n").arg(key, points);
        dimensions += QStringLiteral("*PaperDimension %1: \"%2\"\n").arg(key, points);
    }
    // Without a CustomPageSize entry, only the listed rolls can be chosen. The "-" in the
    // cupsFilter line means that PostScript goes to the backend with no further filter.
    const QString ppd =
        QStringLiteral("*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                       "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"ROLL.PPD\"\n"
                       "*Manufacturer: \"Quorvel Test\"\n*Product: \"(%1)\"\n*ModelName: \"%1\"\n"
                       "*ShortNickName: \"%1\"\n*NickName: \"%1\"\n*PSVersion: \"(3010.000) 0\"\n"
                       "*LanguageLevel: \"3\"\n*ColorDevice: False\n*DefaultColorSpace: Gray\n"
                       "*FileSystem: False\n*Throughput: \"1\"\n*LandscapeOrientation: Plus90\n"
                       "*TTRasterizer: Type42\n*cupsVersion: 2.4\n"
                       "*cupsFilter: \"application/vnd.cups-postscript 0 -\"\n"
                       "*OpenUI *PageSize/Media Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n"
                       "*DefaultPageSize: %2\n%3*CloseUI: *PageSize\n"
                       "*OpenUI *PageRegion: PickOne\n*OrderDependency: 10 AnySetup *PageRegion\n"
                       "*DefaultPageRegion: %2\n%4*CloseUI: *PageRegion\n"
                       "*DefaultImageableArea: %2\n%5*DefaultPaperDimension: %2\n%6*DefaultFont: Courier\n")
            .arg(name, first, sizes, regions, areas, dimensions);
    const QString file = path(QStringLiteral("%1.ppd").arg(name));
    write(file, ppd);
    return file;
}

QString CupsServer::genericDriver()
{
    return QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
}
