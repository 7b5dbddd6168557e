#pragma once

#include <QWidget>

// What a screen shows, and nothing else (no header, no sidebar), to a user whose role may not use
// it: a large red icon, a heading and one line, centred.
class AccessDeniedPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AccessDeniedPage)
public:
    explicit AccessDeniedPage(const QString& line, const QString& heading = QStringLiteral("Access Denied"),
                              QWidget* parent = nullptr);

    QString heading() const { return m_heading; }
    QString line() const { return m_line; }

private:
    QString m_heading;
    QString m_line;
};
