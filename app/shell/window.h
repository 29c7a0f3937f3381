#pragma once

// The app's one window: frameless, with the 40-pixel WindowHeader on top,
// the content (the root navigator) below it, and the message layer over the
// content. It opens at the stored size (at least 380 by 500) and place
// (window_placement.h) but is not shown: showing it is the start-up's
// decision. Closing it — the header's close button, the system's close —
// only asks the shell (setCloseHandler: hide or leave the app); closeForExit
// really closes it. The end of a move or a resize is reported once things
// are still (moved, resized: for WindowProps). The window re-reads its texts
// on QEvent::LanguageChange.

#include "models/config.h"
#include "widgets/context.h"

#include <QPointF>
#include <QWidget>

#include <functional>

class QTimer;

namespace tw {

class MessageLayer;
class WindowHeader;

class Window : public QWidget, public TransientMessageHost {
    Q_OBJECT
public:
    static constexpr const char *kTitle = "潮井加速器";
    // How long a move or a resize must be still before it counts as ended.
    static constexpr int kSettleMs = 300;

    explicit Window(const WindowProps &props, QWidget *parent = nullptr);
    ~Window() override;

    // Places the window by the stored position on the screens there are now.
    void applyPlacement(const WindowProps &props);

    // The content below the header (the root navigator); the window takes it.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    WindowHeader *header() const { return m_header; }
    MessageLayer *messageLayer() const { return m_messages; }

    // TransientMessageHost: showNotifier(widget, text) from any page lands here.
    void message(const QString &text) override;
    // The message offset (the home navigation bar's place); (0, 0) holds them.
    void setMessageOffset(const QPointF &offset);

    // What closing asks: the shell's handleBackOrExit.
    void setCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }
    // Closes for real (the last step of leaving the app).
    void closeForExit();

    // The app icon for the window system (task bar, window switcher); the
    // app sets it after the first frame.
    void setSystemIcon();
    // Show, raise and focus the window (restoring it when minimised).
    void showAndActivate();

    void setSettleDelay(int ms);

signals:
    // The end of a move: the window's new top-left corner.
    void moved(QPoint topLeft);
    // The end of a resize: the window's new size.
    void resized(QSize size);
    void minimized();
    // The window, or a dialog it owns, gained (true) or lost (false) the
    // focus: the focus going from the window to its own dialog is no loss.
    void activeChanged(bool active);
    // The content's width, on every layout (for the view width).
    void contentWidthChanged(double width);
    // The pointer moved over the window (rendering resumes on it).
    void pointerMoved();

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void settle();
    void layoutLayers();
    bool ownsActiveWindow() const;
    QWidget *firstPageStop() const;
    bool takesTabFocus(const QWidget *widget) const;
    void retranslate();

    WindowHeader *m_header;
    QWidget *m_body;
    QWidget *m_content = nullptr;
    MessageLayer *m_messages;
    QList<QWidget *> m_grips;
    QTimer *m_settle;
    bool m_pendingMove = false;
    bool m_pendingResize = false;
    bool m_closingForExit = false;
    std::function<void()> m_closeHandler;
};

} // namespace tw
