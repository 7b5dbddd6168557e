/*
 * Relays TCP connections through one background thread that waits in poll on the listener, a wake
 * pipe and both ends of each open connection. The constructor opens the listener and pipe before
 * it starts the thread; the destructor wakes the thread, joins it and only then closes them. The
 * list of connections belongs to the thread alone, while the count of cuts is atomic so that other
 * threads can read it.
 */
#include "support/cutting_proxy.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Tries each address the name resolves to, IPv6 or IPv4, until one accepts. The caller owns the
// returned descriptor; -1 means none could be reached.
int connectTo(const QString& host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd >= 0 && connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    return fd;
}

struct Relayed {
    int client;
    int server;
    int piecesLeft; // 0: never cut
};

} // namespace

CuttingProxy::CuttingProxy(const QString& host, int port, std::function<int()> piecesUntilCut)
    : m_host(host), m_targetPort(port), m_piecesUntilCut(std::move(piecesUntilCut))
{
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is left at 0, so the system picks a free one and getsockname reads it back for
    // port().
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(m_listener, 16) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 || pipe(m_wake) != 0)
        throw std::runtime_error("the cutting proxy cannot listen");
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { relay(); });
}

CuttingProxy::~CuttingProxy()
{
    // The byte makes the pipe readable, which ends a poll that has no timeout.
    const char stop = 0;
    (void)!write(m_wake[1], &stop, 1);
    m_thread.join();
    close(m_wake[0]);
    close(m_wake[1]);
    close(m_listener);
}

void CuttingProxy::relay()
{
    std::vector<Relayed> open;
    auto finish = [&open](size_t i) {
        close(open[i].client);
        close(open[i].server);
        open.erase(open.begin() + qsizetype(i));
    };
    for (;;) {
        // The list is rebuilt on every turn: slot 0 is the pipe, slot 1 the listener, and
        // connection i has its client at 2 + 2i and its server at 3 + 2i.
        std::vector<pollfd> watched{{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        for (const Relayed& r : open) {
            watched.push_back({r.client, POLLIN, 0});
            watched.push_back({r.server, POLLIN, 0});
        }
        if (poll(watched.data(), nfds_t(watched.size()), -1) < 0)
            continue;
        if (watched[0].revents)
            break;
        // Newest last: the indices of `watched` past the two first follow `open` until one ends.
        for (size_t i = open.size(); i-- > 0;) {
            for (const int side : {0, 1}) {
                const pollfd& p = watched[2 + 2 * i + size_t(side)];
                if (!p.revents)
                    continue;
                const int from = side == 0 ? open[i].client : open[i].server;
                const int to = side == 0 ? open[i].server : open[i].client;
                char piece[65536];
                const ssize_t got = read(from, piece, sizeof piece);
                // Zero is the end of the stream and a negative value an error; either closes both
                // ends. The break matters, as entry i is erased and its other side must not be
                // looked up.
                if (got <= 0) {
                    finish(i);
                    break;
                }
                // Both directions share the count. With 3, two pieces pass and the third is
                // dropped; a count that starts at 0 never gets here.
                if (open[i].piecesLeft > 0 && --open[i].piecesLeft == 0) {
                    ++m_cuts;
                    finish(i);
                    break;
                }
                for (ssize_t sent = 0; sent < got;) {
                    const ssize_t n = write(to, piece + sent, size_t(got - sent));
                    if (n <= 0)
                        break;
                    sent += n;
                }
            }
        }
        // New connections join after the relaying, because `watched` has no slots for them until
        // the next turn.
        if (watched[1].revents) {
            const int client = accept(m_listener, nullptr, nullptr);
            if (client < 0)
                continue;
            const int server = connectTo(m_host, m_targetPort);
            if (server < 0) {
                close(client);
                continue;
            }
            // The count is drawn on this thread, and only once the server has been reached.
            open.push_back({client, server, m_piecesUntilCut()});
        }
    }
    for (size_t i = open.size(); i-- > 0;)
        finish(i);
}
