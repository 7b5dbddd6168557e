#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <thread>

// A TCP relay on 127.0.0.1 in front of a server that cuts the connections it relays: a connection is
// cut at the n-th piece of data it would pass on, either way (n drawn by `piecesUntilCut` when the
// connection is made; 0 never cuts it). That piece is dropped and both sides are closed: what the
// server had received by then it acts on, and whatever it answered is lost on the way.
class CuttingProxy final {
public:
    CuttingProxy(const QString& host, int port, std::function<int()> piecesUntilCut);
    ~CuttingProxy();
    CuttingProxy(const CuttingProxy&) = delete;
    CuttingProxy& operator=(const CuttingProxy&) = delete;

    int port() const { return m_port; }
    int cuts() const { return m_cuts.load(); }

private:
    void relay();

    QString m_host;
    int m_targetPort;
    std::function<int()> m_piecesUntilCut;
    int m_listener = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    std::atomic<int> m_cuts{0};
    std::thread m_thread;
};
