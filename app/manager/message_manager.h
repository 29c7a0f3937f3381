#pragma once

// The one layer of transient messages above every page (the window's
// MessageLayer): messages from anywhere in the app, and the offset the home
// page's navigation bar gives it. While the offset is (0, 0) — before the
// home page has laid out its navigation bar — messages wait; each then
// shows for 3 s from its appearance.

#include <QObject>
#include <QPointF>
#include <QString>

namespace tw {

class Window;

class MessageManager : public QObject {
    Q_OBJECT
public:
    explicit MessageManager(Window &window, QObject *parent = nullptr);

    // An empty text shows nothing.
    void message(const QString &text);
    // Where the messages must move to stay clear of the navigation bar.
    void setSafeMessageOffset(const QPointF &offset);
    QPointF safeMessageOffset() const { return m_offset; }

private:
    Window &m_window;
    QPointF m_offset;
};

} // namespace tw
