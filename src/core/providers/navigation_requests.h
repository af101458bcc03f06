#pragma once

#include <QObject>
#include <QString>

// A screen's wish to go elsewhere (a dashboard tile, a button that opens another screen): the
// application's router takes it on the next pass of the event loop, so the screen that asked is
// never destroyed from inside its own click.
class NavigationRequests final : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // `location` is a path with an optional query, as the router takes it.
    void go(const QString& location) { emit requested(location); }

signals:
    void requested(const QString& location);
};
