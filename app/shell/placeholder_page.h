#pragma once

// What a route shows while its screen is not built yet: an honest line
// saying so ("<route>: this screen is not built yet").

#include <QWidget>

namespace tw {

class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderPage(const QString &route, QWidget *parent = nullptr);

    static QString textFor(const QString &route);
    QString route() const { return m_route; }

private:
    QString m_route;
};

} // namespace tw
