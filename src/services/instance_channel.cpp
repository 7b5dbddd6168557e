#include "services/instance_channel.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace {

const QByteArray showRequest = QByteArrayLiteral("show\n");

} // namespace

InstanceChannel::InstanceChannel(const QString& databaseFile, QObject* parent) : QObject(parent)
{
    // The path itself may be long or hold characters a socket name cannot: its hash names it.
    const QByteArray path = QFileInfo(databaseFile).absoluteFilePath().toUtf8();
    m_name = QStringLiteral("quorvel-pharmacy-") +
             QString::fromLatin1(QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(24));
}

InstanceChannel::~InstanceChannel() = default;

bool InstanceChannel::listen()
{
    if (m_server)
        return m_server->isListening();
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Only the holder of the instance lock listens, so a socket left by a process that was killed
    // is stale and can go.
    QLocalServer::removeServer(m_name);
    if (!m_server->listen(m_name))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = m_server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (peer->bytesAvailable() < showRequest.size())
                    return;
                if (peer->read(showRequest.size()) == showRequest)
                    Q_EMIT showRequested();
                peer->disconnectFromServer();
            });
        }
    });
    return true;
}

bool InstanceChannel::askToShow(int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(showRequest);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The listener closes the connection once it has read the request.
    return socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(timeoutMs);
}
