#pragma once

#include <QString>
#include <QWidget>

// What a screen shows instead of itself to a user whose role may not use it: a large red symbol,
// a heading and one line, centred, and nothing else (no header, no sidebar).
struct DeniedText {
    QString line;
    QString heading = QStringLiteral("Access Denied");
    QString icon = QStringLiteral("block"); // a theme icon name
};

class AccessDeniedPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AccessDeniedPage)
public:
    explicit AccessDeniedPage(const DeniedText& text, QWidget* parent = nullptr);

    QString heading() const { return m_text.heading; }
    QString line() const { return m_text.line; }

private:
    DeniedText m_text;
};
