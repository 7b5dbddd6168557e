#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A private CUPS scheduler for one test, never the machine's own: its configuration, spool, logs
// and output under a temporary folder, reached on a local socket (CUPS_SERVER is set to it for the
// whole process, so the application's printing and Qt's dialogs see its queues alone). Queues are
// made with lpadmin as an installer makes them, on the cups-pdf backend, which writes each job as
// a PDF into the queue's own folder. cups-pdf runs as root and reads its configuration from
// /etc/cups: the scheduler runs in a mount namespace of its own where this server's folder stands
// in for /etc/cups.
class CupsServer final {
public:
    CupsServer();
    ~CupsServer();
    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;

    // Why the server could not start here (not root, no mount namespace...); empty when it runs.
    QString unavailable() const { return m_unavailable; }

    // A queue on cups-pdf with the driver (a PPD file); `options` are lpadmin's "-o name=value".
    void addQueue(const QString& name, const QString& ppd, const QStringList& options = {});
    // Runs a CUPS command (cupsreject, cupsdisable ...) against this server; fails the test on error.
    void run(const QString& program, const QStringList& arguments);
    // The PDF that the queue's last job produced, taken out of its folder; empty when there is none.
    QByteArray takeOutput(const QString& queue);
    // A driver that lists these roll sizes (in millimetres) and takes no custom size, as many
    // thermal printers' drivers do; written into the server's folder.
    QString fixedRollDriver(const QString& name, const QList<QSizeF>& rollsMm);
    // cups-pdf's own driver: A4 by default, and any custom size.
    static QString genericDriver();

private:
    QString path(const QString& relative) const { return m_dir.filePath(relative); }

    QTemporaryDir m_dir;
    QProcess m_cupsd;
    QString m_unavailable;
};
