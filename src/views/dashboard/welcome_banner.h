#pragma once

#include <QWidget>

class QLabel;

// The green banner at the top of the dashboard: the greeting, today's date and a large faint
// pharmacy icon on the right.
class WelcomeBanner final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WelcomeBanner)
public:
    explicit WelcomeBanner(QWidget* parent = nullptr);

    // "Welcome back, " + name + "!"
    void setUserName(const QString& name);
    void setDate(const QString& date);
    QString greeting() const;
    QString date() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_greeting = nullptr;
    QLabel* m_date = nullptr;
};
