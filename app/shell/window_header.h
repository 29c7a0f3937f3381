#pragma once

// The app's own title bar, 40 logical pixels high: the app icon in a round
// 24 by 24 frame and the title at the start; pin (always on top), minimise,
// maximise or restore, and close at the end. The whole strip drags the
// window; a double click maximises or restores it. The maximise flag follows
// the window's real state, so a window maximised by the system (snapped to
// the top edge, say) shows the restore button. Close does not close: it asks
// the shell (closeRequested), which hides the window or leaves the app.

#include <QWidget>

namespace tw {

class IconButton;

class WindowHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;
    static constexpr const char *kTitle = "潮井加速器";

    explicit WindowHeader(QWidget *parent = nullptr);

    bool maximized() const { return m_maximized; }
    bool pinned() const { return m_pinned; }

    // Flips the pin and sets the window's always-on-top to it.
    void togglePinned();
    // Maximises the window when it is not, else restores it.
    void toggleMaximized();
    void minimize();

    // The window's state changed (from Window::changeEvent).
    void syncWithWindow();

    IconButton *pinButton() const { return m_pin; }
    IconButton *minimizeButton() const { return m_minimize; }
    IconButton *maximizeButton() const { return m_maximize; }
    IconButton *closeButton() const { return m_close; }

signals:
    void closeRequested();
    void pinnedChanged(bool pinned);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void refreshButtons();

    IconButton *m_pin;
    IconButton *m_minimize;
    IconButton *m_maximize;
    IconButton *m_close;
    bool m_maximized = false;
    bool m_pinned = false;
    QPoint m_pressedAt;
    bool m_dragArmed = false;
};

} // namespace tw
