#pragma once

// Holds back the closing of a page's route: every back request (Esc, the
// back or close button, the mouse's back button) goes to `onLeave` instead,
// which decides and closes the route itself. One request at a time.

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace tw {

class LeaveGuard : public QObject {
    Q_OBJECT
public:
    LeaveGuard(QWidget *page, std::function<void()> onLeave);

    // The page's decision has ended (the next request may ask again).
    void done() { m_asking = false; }
    bool isAsking() const { return m_asking; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchHost();

    QWidget *m_page;
    QPointer<QWidget> m_host;
    std::function<void()> m_onLeave;
    bool m_asking = false;
};

} // namespace tw
