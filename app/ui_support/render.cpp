#include "ui_support/render.h"

#include "base/process_wide.h"
#include "common/debouncer.h"
#include "log/common_print.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QPixmapCache>
#include <QWidget>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tw {

WidgetFrameGate::WidgetFrameGate(QObject *parent)
    : QObject(parent) {}

void WidgetFrameGate::stopWindow(QWidget *window) {
    if (!window->updatesEnabled())
        return; // someone else switched it off; theirs to switch on
    window->setUpdatesEnabled(false);
    m_stoppedWindows.append(window);
}

void WidgetFrameGate::stopFrames() {
    if (m_stopped)
        return;
    m_stopped = true;
    for (QWidget *window : QApplication::topLevelWidgets())
        stopWindow(window);
    qApp->installEventFilter(this);
    releaseDrawingMemory();
}

void WidgetFrameGate::releaseDrawingMemory() {
    // Nothing is drawn until frames start again: cached pictures would only
    // be drawn anew then, and the heap the last frames freed goes back.
    QPixmapCache::clear();
    emit drawingMemoryReleased();
    // The font cache keeps every face it loaded (glyphs, tables and the
    // file's pages) after the last text in it went: the update notes' CJK
    // face is megabytes. Fonts in use find theirs again in a fresh cache.
    QFont::cleanup();
    emit fontCacheReleased();
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void WidgetFrameGate::startFrames() {
    if (!m_stopped)
        return;
    m_stopped = false;
    qApp->removeEventFilter(this);
    const auto windows = std::exchange(m_stoppedWindows, {});
    for (const QPointer<QWidget> &window : windows) {
        if (!window)
            continue;
        window->setUpdatesEnabled(true); // also schedules one repaint
        window->update();
    }
}

bool WidgetFrameGate::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow() && m_stopped)
            stopWindow(widget);
    }
    return false;
}

Render::Render(FrameGate &gate, Debouncer &debouncer, std::chrono::milliseconds pauseDelay,
               QObject *parent)
    : QObject(parent)
    , m_gate(gate)
    , m_debouncer(debouncer)
    , m_pauseDelay(pauseDelay) {}

void Render::pause() {
    m_debouncer.call(
        DebounceTag::renderPause, [this] { pauseNow(); }, m_pauseDelay);
}

void Render::pauseNow() {
    if (m_paused)
        return;
    m_paused = true;
    m_gate.stopFrames();
    commonPrint().log(QStringLiteral("pause"));
}

void Render::resume() {
    m_debouncer.cancel(DebounceTag::renderPause);
    if (!m_paused)
        return;
    m_paused = false;
    m_gate.startFrames();
    commonPrint().log(QStringLiteral("resume"));
}

void Render::active() {
    resume();
    pause();
}

Render &render() {
    return ProcessWide<Render>::get();
}

} // namespace tw
