#pragma once

#include <QWidget>

class ScreenScaffold;

// Stands in for a main screen that is not built yet: the real frame (header, sidebar or drawer)
// with the screen's title and route, and a short note in the content area. The dashboard's
// stand-in opens other screens on top of itself and offers "Sign Out", like the real dashboard.
class PlaceholderScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlaceholderScreen)
public:
    PlaceholderScreen(const QString& title, const QString& route, QWidget* parent = nullptr);

    ScreenScaffold* scaffold() const { return m_scaffold; }

private:
    void signOut();

    ScreenScaffold* m_scaffold = nullptr;
};
