/*
 * Offers one event to the source's ancestors in turn, stopping at the first that accepts it.
 */
#include "widgets/navigation_request.h"

#include <QCoreApplication>
#include <QWidget>

NavigationRequest::NavigationRequest(QWidget* source, QString route)
    : QEvent(eventType()), m_source(source), m_route(std::move(route))
{
    // Events start out accepted; without this the first ancestor would seem to have answered even
    // if it ignored the request.
    setAccepted(false);
}

QEvent::Type NavigationRequest::eventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

bool NavigationRequest::raise(QWidget* source, const QString& route)
{
    NavigationRequest request(source, route);
    for (QWidget* w = source ? source->parentWidget() : nullptr; w; w = w->parentWidget()) {
        QCoreApplication::sendEvent(w, &request);
        if (request.isAccepted())
            return true;
    }
    return false;
}
