#pragma once

#include <QString>

// The suite's second backend: when QUORVEL_TEST_SERVER=1, every TestEnvironment works on a
// PostgreSQL schema of its own, made empty on the server of QUORVEL_TEST_DATABASE_URL and dropped
// afterwards, instead of a file. Without the address such a run is skipped (exit code 77).
class ServerSchema final {
public:
    // True when this test process runs against the server.
    static bool wanted();

    ServerSchema();
    ~ServerSchema();
    ServerSchema(const ServerSchema&) = delete;
    ServerSchema& operator=(const ServerSchema&) = delete;

    // The server's address with the schema as the search path: what the application is given.
    const QString& url() const { return m_url; }
    // The server's address as given to the suite, for a test's own connection.
    static QString serverUrl();
    // Runs one statement on the server outside the application (arranging what a test needs).
    static void run(const QString& sql);

private:
    QString m_name;
    QString m_url;
};
