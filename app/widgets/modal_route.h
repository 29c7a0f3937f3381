#pragma once

// Routes over the pages: a barrier (a dimming colour that fades in with the
// route, optionally over a blurred picture of what lay behind when the route
// opened) and one content widget placed by the route. A tap on the barrier
// closes the route with nothing, unless the barrier is not dismissible. Bottom
// sheets move their live content; side sheets slide a snapshot of it, and
// dialogs paint one while they fade and scale.

#include "widgets/curves.h"
#include "widgets/navigator.h"

#include <QFutureWatcher>
#include <QImage>
#include <QMargins>
#include <QPixmap>

namespace tw {

class ModalRoute : public Route {
    Q_OBJECT
public:
    struct Barrier {
        QColor color = QColor(0, 0, 0, 138);
        QString label;                            // for assistive technology
        QEasingCurve curve{QEasingCurve::Linear}; // of the colour's fade
        // False: neither a tap on the barrier nor a back request (Esc)
        // closes the route; only its content does.
        bool dismissible = true;
    };

    ModalRoute(QWidget *content, std::chrono::milliseconds forwardDuration,
               std::chrono::milliseconds reverseDuration, Barrier barrier, bool blur);
    ~ModalRoute() override;

    bool opaque() const override { return false; }
    bool isModal() const override { return true; }
    QWidget *content() const { return m_content; }
    const Barrier &barrier() const { return m_barrier; }
    bool blurs() const { return m_blur; }

    // The barrier's colour at the current animation value.
    QColor barrierColorNow() const;
    // The blurred picture of what lay behind, at the navigator's size in
    // device pixels (null until it is ready).
    QImage backdrop() const;
    // Once it has a picture of the pages beneath (a blurred route from its
    // first frame on, others while they move) the route draws that picture,
    // and the pages beneath need not be drawn.
    bool hidesRoutesBeneath() const override;
    // Blocks until a pending backdrop is ready and shows it (made at once
    // when no frame has been drawn yet to take it from).
    void finishBackdrop();

    // The insets that the barrier's accessible area leaves out (the area the
    // content covers); false when they equal the stored ones.
    bool setBarrierClip(const QMargins &insets);
    QMargins barrierClip() const { return m_barrierClip; }

protected:
    QWidget *createHost(Navigator *navigator) override;
    void didPush() override;
    void didPop() override;
    void navigatorResized() override;
    QWidget *initialFocus() const override;

    // For routes that make their content after the base (before the push).
    void setContentWidget(QWidget *content) { m_content = content; }

    // Places the live content for the animation value (every tick).
    virtual void placeContent(const QRect &area, double value) = 0;
    // True when the content shows as a snapshot while the route moves.
    virtual bool paintsSnapshot() const { return false; }
    virtual void paintSnapshot(QPainter &, const QPixmap &, const QRect &, double) {}
    // Draws what lies under the live content (a shadow), after the barrier.
    virtual void paintBeneathContent(QPainter &, const QRect &) {}
    // Where the content (live, or its snapshot) paints every pixel opaque,
    // in the host's coordinates: the barrier is not drawn there.
    virtual QRect opaqueContentRect() const { return {}; }

private:
    class Host;
    void captureBackdrop();
    // Blurs a picture of the pages beneath (at full size or at the blur's
    // reduction) on a worker; the backdrop shows once it is ready.
    void blurInBackground(const QImage &picture);
    void showBackdrop(const QImage &backdrop, qreal ratio);
    void takeBackdrop(qreal ratio);
    void capturePicture();
    // Takes the picture of the pages beneath from the frame the host is
    // painting over its whole area; true when it did.
    bool takePictureFromFrame(const QPainter &painter);
    // The picture wanted from the frame when this frame cannot give it.
    void capturePictureLater();
    // The host covers what lies beneath it while it draws a picture of it,
    // and the navigator stops drawing those routes (at once, or `later`
    // when asked from inside a paint).
    void pictureChanged(bool later = false);
    void sync();
    // While the window is hidden the backdrop is not kept.
    void dropBackdrop();
    void restoreBackdrop();

    QPointer<QWidget> m_content;
    Barrier m_barrier;
    bool m_blur;
    QPointer<Host> m_modalHost;
    // The only copy of the blurred backdrop: a full-window picture held twice
    // (as image and pixmap) cost megabytes for as long as the dialog is up.
    QPixmap m_backdropPixmap;
    // The pages beneath, unblurred: while the route moves, or until the blur
    // is ready. Shared with the blur's worker, never written.
    QImage m_picture;
    // The host's next frame takes the picture of the pages beneath: they
    // were just drawn there, so opening or closing the route does not draw
    // them again.
    bool m_pictureFromFrame = false;
    // Whether the navigator was last told that this route hides the routes
    // beneath it.
    bool m_hidingBeneath = false;
    QPointer<QFutureWatcher<QImage>> m_backdropWatcher;
    bool m_backdropDropped = false;
    QMargins m_barrierClip;
    QPixmap m_snapshot;
    // The content stands hidden for a snapshot not taken yet (see sync()).
    bool m_snapshotDue = false;
    bool m_capturing = false;
    friend class Host;
};

// The reduction at which the pages beneath are pictured for a blurred
// backdrop: at most 640 device pixels wide. The blur hides the difference.
double backdropScale(const QWidget *navigator);

// Blurs a picture with `pixelsPerLogical` image pixels to a logical pixel
// with the app's blur filter (its sigma scaled alike) and brings it to
// `fullSize` device pixels. Runs on any thread.
QImage blurredBackdrop(const QImage &picture, double pixelsPerLogical, const QSize &fullSize);

} // namespace tw
