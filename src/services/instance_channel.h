#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// How a second start on the same database reaches the application already running: it asks for
// the window instead of opening another one beside it. The socket is named after the database
// file and open to the same user only; the one thing it understands is a request to show.
class InstanceChannel final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstanceChannel)
public:
    explicit InstanceChannel(const QString& databaseFile, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // Called by the process that holds the instance lock; false when the socket cannot be opened
    // (a second start then only hears that the application is running).
    bool listen();
    // Asks the running application to show its window; false when nothing answered in time.
    bool askToShow(int timeoutMs = 2000) const;

    const QString& socketName() const { return m_name; }

Q_SIGNALS:
    void showRequested();

private:
    QString m_name;
    QLocalServer* m_server = nullptr;
};
