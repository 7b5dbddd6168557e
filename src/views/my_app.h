#pragma once

#include <QMainWindow>

class Navigator;

// The application window "Quorvel Pharmacy Management System": the light theme, the en-US locale
// and the navigator over the route table, starting at `initialRoute` ("/": the session check).
class MyApp final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MyApp)
public:
    static inline const QString title = QStringLiteral("Quorvel Pharmacy Management System");

    explicit MyApp(const QString& initialRoute = QStringLiteral("/"), QWidget* parent = nullptr);

    Navigator* navigator() const { return m_navigator; }

private:
    Navigator* m_navigator = nullptr;
};
