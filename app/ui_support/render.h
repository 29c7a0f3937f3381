#pragma once

// Rendering pause: 5 s after a pause request (window hidden or inactive, app
// paused) nothing is drawn any more; a resume draws again at once. Both are
// logged once per change ("pause", "resume").

#include <QList>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>

class QWidget;

namespace tw {

class Debouncer;

// What starts and stops the drawing of frames.
class FrameGate {
public:
    virtual ~FrameGate() = default;
    virtual void stopFrames() = 0;
    // Restarts drawing and asks for a new frame at once.
    virtual void startFrames() = 0;
};

// The app's windows: their updates are switched off while paused (and the
// pixmap cache and the heap the last frames freed are given back), and a
// window shown meanwhile is switched off too. Switching them on again
// repaints each window once.
class WidgetFrameGate : public QObject, public FrameGate {
    Q_OBJECT
public:
    explicit WidgetFrameGate(QObject *parent = nullptr);
    void stopFrames() override;
    void startFrames() override;

signals:
    // Frames stopped and the toolkit's picture cache was let go: pictures
    // kept elsewhere (the kit's card shapes) go too, before the heap is
    // trimmed.
    void drawingMemoryReleased();
    // The font cache was let go while frames stopped: fonts kept outside
    // widgets (the theme's) resolve again, or they hold on to its faces.
    void fontCacheReleased();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stopWindow(QWidget *window);
    void releaseDrawingMemory();

    bool m_stopped = false;
    QList<QPointer<QWidget>> m_stoppedWindows;
};

class Render : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kPauseDelay{5000};

    Render(FrameGate &gate, Debouncer &debouncer,
           std::chrono::milliseconds pauseDelay = kPauseDelay, QObject *parent = nullptr);

    // Pauses `pauseDelay` after the last pause request without a resume.
    void pause();
    // Cancels a pending pause; draws again at once when paused.
    void resume();
    // Draws now and pauses again after the delay.
    void active();

    bool isPaused() const { return m_paused; }

private:
    void pauseNow();

    FrameGate &m_gate;
    Debouncer &m_debouncer;
    std::chrono::milliseconds m_pauseDelay;
    bool m_paused = false;
};

// The app's one instance (over a WidgetFrameGate and the app's debouncer),
// made by the application's root (see base/process_wide.h).
Render &render();

} // namespace tw
