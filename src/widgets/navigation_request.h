#pragma once

#include <QEvent>
#include <QPointer>
#include <QString>

class QWidget;

// A request to open another route, raised by a widget that offers navigation (the sidebar of a
// screen's scaffold) and answered by whatever hosts the screens: it travels up the widget tree
// from its source until an ancestor accepts it. Widgets thus never need to know the navigator.
class NavigationRequest final : public QEvent {
public:
    NavigationRequest(QWidget* source, QString route);

    static QEvent::Type eventType();

    QWidget* source() const { return m_source; }
    QString route() const { return m_route; }

    // Offers the request to the ancestors of `source`, nearest first; true once one accepted it.
    static bool raise(QWidget* source, const QString& route);

private:
    QPointer<QWidget> m_source;
    QString m_route;
};
