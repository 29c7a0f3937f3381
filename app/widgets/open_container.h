#pragma once

// The container transform: a small closed view (a settings row) grows in
// 300 ms from its place into a page over the whole nearest navigator while
// the page fades in over it, and shrinks back into the row when the page
// closes. The moving box is painted in the surface colour; around it the page
// below stays visible. While the page is open the row keeps its space in the
// list but is not drawn, cannot be pressed and takes no focus.
//
// Fade schedule (weights of consecutive parts of the time): the page is
// invisible for the first 20 %, fades in to 40 % and is opaque after; closing
// mirrors it. A closing that interrupts an opening (or the reverse) keeps the
// curve and the schedule of the run it interrupted, so nothing jumps.

#include "widgets/navigator.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <any>
#include <functional>
#include <optional>

namespace tw {

// Holds the closed view: can replace it by an empty box of a given size, or
// keep its place while not drawing it.
class Hideable : public QWidget {
    Q_OBJECT
public:
    explicit Hideable(QWidget *parent = nullptr);

    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

    // Set: an empty box of exactly this size stands in for the child.
    std::optional<QSize> placeholderSize() const { return m_placeholder; }
    void setPlaceholderSize(std::optional<QSize> size);
    // False: the child keeps its place and size but is not drawn, takes no
    // input and no focus.
    bool isChildVisible() const { return m_visible; }
    void setChildVisible(bool visible);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();
    QPointer<QWidget> m_child;
    std::optional<QSize> m_placeholder;
    bool m_visible = true;
};

class OpenContainer : public QWidget {
    Q_OBJECT
public:
    using OpenAction = std::function<void()>;
    using CloseAction = std::function<void(std::any returnValue)>;
    using ClosedViewBuilder = std::function<QWidget *(QWidget *parent, OpenAction open)>;
    using OpenPageBuilder = std::function<QWidget *(QWidget *parent, CloseAction close)>;
    static constexpr std::chrono::milliseconds kDuration{300};

    OpenContainer(ClosedViewBuilder closedViewBuilder, OpenPageBuilder openPageBuilder,
                  QWidget *parent = nullptr);

    // Opens the page on the nearest navigator and waits until it is closed;
    // the closing value is not used further.
    [[nodiscard]] QCoro::Task<void> openContainer();

    Hideable *hideable() const { return m_hideable; }
    QWidget *closedView() const { return m_hideable->child(); }

private:
    friend class OpenContainerRoute;
    ClosedViewBuilder m_closedViewBuilder;
    OpenPageBuilder m_openPageBuilder;
    Hideable *m_hideable;
    std::optional<QCoro::Task<void>> m_opening;
};

class OpenContainerRoute : public Route {
    Q_OBJECT
public:
    explicit OpenContainerRoute(OpenContainer *container);
    ~OpenContainerRoute() override;

    bool opaque() const override { return true; }

    // What the transition draws at raw progress `t` for the route's status.
    struct Frame {
        double progress = 0;      // the box's way from the row to the page
        double closedOpacity = 1; // the row's snapshot
        double openOpacity = 0;   // the page
    };
    static Frame frameAt(double t, AnimationStatus status, bool interrupted);
    bool transitionWasInterrupted() const;

    QRectF beginRect() const { return m_beginRect; }
    QRectF endRect() const { return m_endRect; }
    // The moving box now.
    QRectF currentRect() const;
    QWidget *openPage() const { return m_openPage; }

protected:
    QWidget *createHost(Navigator *navigator) override;
    void didPush() override;
    void didPop() override;
    void navigatorResized() override;

private:
    class Host;
    void takeMeasurements();
    void toggleHideable(bool hide);
    void onStatus(AnimationStatus status);

    QPointer<OpenContainer> m_container;
    QPointer<QWidget> m_openPage;
    QPointer<Host> m_routeHost;
    QRectF m_beginRect;
    QRectF m_endRect;
    std::optional<AnimationStatus> m_lastStatus;
    std::optional<AnimationStatus> m_currentStatus;
    QPixmap m_closedSnapshot;
    QPixmap m_openSnapshot;
};

} // namespace tw
