#pragma once

// The dashboard's connect button. It never shows a connection the engine did
// not make: a tap while stopped shows "connecting" (primary colour, a
// spinning ring) until the run time is set (connected, green) or the start
// fails (back to stopped, the reason in a red 3 s message); a tap while
// connected shows "disconnecting" until the run time is cleared. Taps while
// connecting or disconnecting do nothing. A counted tap also sets the
// system-proxy setting (the operating system follows only while connected).
//
// Painted by hand: a gradient circle that breathes and pulses, a glow cached
// as a pixmap, the run time in a pill. The breathing is slow, so it is drawn
// at a few frames a second from one timer, not at the animation clock's
// sixty; it and the other looks-only animations stop while the button is
// hidden and stand still under reduced motion.
//
// Shown only while the engine is initialised, a profile exists and the
// subscription is valid.

#include "common/remembered.h"
#include "tabs/dashboard/connect_request.h"
#include "tabs/dashboard/picture_beneath.h"
#include "widgets/painted_button.h"

#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QRect>
#include <QRegion>
#include <QVarLengthArray>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <tuple>

class QPainter;
class QTimer;
class QVariantAnimation;

namespace tw {

class AppStore;

class StartButton : public PaintedButton {
    Q_OBJECT
public:
    enum class Phase { stopped, connecting, connected, disconnecting };
    // Connects (true) or disconnects (false); raises with the reason to show.
    using UpdateStatus = ConnectRequest::UpdateStatus;

    StartButton(AppStore &store, UpdateStatus updateStatus, QWidget *parent = nullptr);
    ~StartButton() override;

    Phase phase() const { return m_phase; }
    // Whether the rules let it show (engine, profile, subscription).
    bool wanted() const { return m_wanted; }
    // The label drawn: "Open Connect" or "Disconnect".
    QString label() const;
    // The run time drawn, "HH:MM:SS", empty while not connected.
    QString timeText() const;
    int diameter() const;
    // The breathing's frame interval: four frames a second.
    static constexpr int kBreathingFrameMs = 250;
    // For tests: how many pictures of the breathing's sizes are kept.
    int breathingPicturesKept() const {
        return int(m_glowSizes.bySide.size() + m_discSizes.bySide.size());
    }
    // For tests: how many times the picture beneath the button was made.
    int picturesBeneathMade() const { return m_beneath.made(); }
    // For tests and the benchmark: whether the looks animations run.
    bool animating() const;
    // The timer that moves the breathing on while it is shown.
    QTimer *breathingTimer() const { return m_breathingTimer; }
    // Moves the breathing on by `ms` (the timer's interval at each tick); a
    // frame is drawn only when that shows a visible step (`breathingStep`
    // changed).
    void breathe(int ms);
    quint32 breathingStep() const;
    // For tests: where the breathing is in its cycle, in milliseconds.
    int breathingMs() const { return m_breathingMs; }
    // How much longer than the others the tick before a run time waits.
    static constexpr int kRunTimeWaitMs = 60;
    // The breathing timer's tick (for tests: as the timer calls it).
    void breathingTick();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void phaseChanged(tw::StartButton::Phase phase);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void onClicked();
    // The request has ended: its failure shown, the engine's state drawn.
    void finish(const std::optional<QString> &failure);
    void setPhase(Phase phase);
    void followRunTime();
    void updateWanted();
    void updateAccessibleName();
    void setAnimationsRunning(bool running);
    void breatheWithRunTime();
    QPixmap glowPixmap(const QColor &color, int size) const;
    // What one frame draws: the page beneath, the glows and the disc (each
    // a picture at a whole-pixel place), the run time's pill and, while
    // under way, the ring.
    struct FramePlan {
        QPixmap beneath;
        struct Layer {
            QPixmap picture;
            QPoint at;
            qreal opacity = 1;
        };
        QVarLengthArray<Layer, 3> layers;
        QPixmap pill;
        QRectF pillRect;
        double pillScale = 1;
        QPointF centre;
        double scale = 1;
        double diameter = 0;
        QColor ringInk;
        std::optional<double> ringStart;
    };
    FramePlan planFrame();
    void drawFrame(QPainter &painter, const FramePlan &plan) const;

    AppStore &m_store;
    ConnectRequest *m_request;
    Phase m_phase = Phase::stopped;
    bool m_wanted = false;
    std::optional<std::int64_t> m_runTime;
    // The run time's text, by run time.
    mutable Remembered<std::int64_t, QString> m_timeText;
    // The face's ink: white where it reads on the face's top colour, else
    // the scheme's (or, on the status green, dark content). By the top
    // colour, the scheme's and whether the face is green.
    QColor inkOn(const QColor &top, const QColor &fallback, bool green) const;
    mutable Remembered<std::tuple<QRgb, QRgb, bool>, QColor> m_ink;
    QVariantAnimation *m_state;
    QVariantAnimation *m_ring;
    QTimer *m_breathingTimer;
    // Where the breathing is in its common cycle, in milliseconds, and where
    // it was at the step last drawn: a frame draws that step, so a part
    // repainted alone between two steps matches the rest.
    int m_breathingMs = 0;
    // Ticks of the breathing timer since the last run time drew a step.
    int m_ticksSinceRunTime = 0;
    int m_shownMs = 0;
    quint32 m_breathingStep = 0;
    // The breathing's scale of the whole and strength of the glow (0 to 1)
    // at `ms`.
    static double scaleAt(int ms);
    static double glowAt(int ms);
    // The whole-pixel sides of the glow and the disc at `scale`.
    int glowSide(double scale) const;
    int discSide(double scale) const;
    // The part of a breathing frame that can change while the disc keeps
    // its size: all but the disc's inside.
    QRegion ringAround(int discSide) const;
    // Where the run time's pill was last drawn (empty if it was not).
    QRect m_pillDrawn;
    QRect pillArea(const QRectF &pill, int discSide) const;
    // What the disc's picture shows.
    struct Face {
        QColor top, bottom, focusRing, ink;
        bool down = false;
        bool green = false;
        double change = 0;
        QString label, time;
        QFont font;
        double diameter = 0;
        qreal ratio = 1;
        bool operator==(const Face &other) const;
    };
    const QPixmap &facePixmap(const Face &face) const;
    mutable Face m_face;
    mutable QPixmap m_faceCache;
    // The run time's pill, in the disc's coordinates, and its picture, made
    // once per run time shown (its text is laid out only then).
    QRectF pillRect(const Face &face) const;
    mutable Remembered<std::tuple<QString, QFont, double>, QRectF> m_pillPlace;
    const QPixmap &pillPixmap(const Face &face) const;
    mutable Face m_pill;
    mutable QPixmap m_pillCache;
    mutable QPixmap m_pillBody;
    mutable quint64 m_pillBodyKey = 0;
    // A picture at each whole-pixel side the breathing gives it, made once
    // from `source` while the button is shown (a new source drops them).
    struct ScaledSizes {
        qint64 source = 0;
        QHash<int, QPixmap> bySide;
    };
    const QPixmap &atSide(ScaledSizes &sizes, const QPixmap &source, int side) const;
    mutable ScaledSizes m_glowSizes;
    mutable ScaledSizes m_discSizes;
    mutable QPixmap m_glowCache;
    mutable quint64 m_glowKey = 0;
    // The page beneath the glow: the button paints it first and is opaque,
    // so a frame of the breathing repaints the button alone.
    PictureBeneath m_beneath;
};

} // namespace tw
