#pragma once

// Secondary content over the current page, in the form that suits the view
// mode at the moment of the call:
// - showSheet: a short panel; a bottom sheet with a drag handle in mobile
//   view (given snap sizes, one the customer drags between them), otherwise
//   a side sheet (at most `width` wide) with a title bar (none for an empty
//   title: the body then brings its own header).
// - showModalSideSheet: that side sheet from any place.
// - showBottomSheet: the bottom sheet at every width, for panels that are
//   meant to be dragged whatever the view mode.
// - showExtendPage: a whole page; pushed as a full page in mobile view,
//   otherwise a side sheet of fixed width over a dimmed and (by default)
//   blurred background. It does not wait for the page to close.
// The side sheet sits at the right edge at the window's full height and
// slides in from beyond that edge (300 ms in, 200 ms out); the bottom sheet
// rises (250 ms in, 200 ms out). A tap on the barrier, the close button, a
// back request, or (bottom sheet) dragging it down closes them with nothing.
// A title given as a reading of the catalogue (SheetTitle) is read again on
// every change of language while the sheet is open.

#include "base_navigator.h"
#include "widgets/modal_route.h"
#include "widgets/sheet_title.h"

#include <QWidget>

#include <climits>
#include <optional>

class QLabel;
class QVariantAnimation;

namespace tw {

class IconButton;

// The side sheet's route: the content is placed at x = W - w * v, where v is
// the route's value through a decelerating curve, and spans the full height.
class SideSheetRoute : public ModalRoute {
    Q_OBJECT
public:
    static constexpr int kUnbounded = INT_MAX;
    static constexpr std::chrono::milliseconds kForward{300};
    static constexpr std::chrono::milliseconds kReverse{200};

    // `maxWidth` bounds the content's width; unbounded, the content's own
    // width serves. Without a colour the barrier is black at 138 of 255.
    SideSheetRoute(QWidget *content, int maxWidth, std::optional<QColor> barrierColor, bool blur,
                   const QString &barrierLabel);

    // The sheet's left edge for a navigator `areaWidth` wide, a sheet
    // `sheetWidth` wide and the route's value `t`.
    static double sheetLeft(double areaWidth, double sheetWidth, double t);

signals:
    // Once per change of the sheet's size.
    void sheetSizeChanged(const QSize &size);

protected:
    void placeContent(const QRect &area, double value) override;
    // While it slides the sheet is a picture of its content: a body of rows
    // drawn anew at every frame took most of each frame.
    bool paintsSnapshot() const override { return true; }
    void paintSnapshot(QPainter &painter, const QPixmap &snapshot, const QRect &geometry,
                       double value) override;
    QRect opaqueContentRect() const override;

private:
    int m_maxWidth;
    QSize m_lastSize{0, 0};
};

// The heights a draggable bottom sheet takes, as shares of the height it is
// given: it opens at `initial`, follows a drag of its handle between `min`
// and `max` (below `min` it leaves with the pointer), and settles at the
// nearest of `stops` when let go.
struct SheetSnaps {
    double initial = 0.85;
    double min = 0.5;
    double max = 0.95;
    QList<double> stops{0.5, 0.85, 0.95};

    // The stop nearest to `share` (`share` itself when there are no stops).
    double nearestStop(double share) const;
};

// The bottom sheet's route: rounded top, drag handle, black barrier at 54 %.
class BottomSheetRoute : public ModalRoute {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kForward{250};
    static constexpr std::chrono::milliseconds kReverse{200};
    static constexpr std::chrono::milliseconds kSnap{200};
    static constexpr int kMaxWidth = 640;

    // `isScrollControlled`: the sheet may take the full height; otherwise at
    // most 9/16 of it. With `snaps` the sheet's height is a share of the
    // height given, whatever its content asks for.
    BottomSheetRoute(QWidget *body, bool isScrollControlled, const QString &barrierLabel,
                     std::optional<SheetSnaps> snaps = std::nullopt);

    // The share of the height the sheet takes now (with snaps).
    double share() const { return m_share; }
    // The settling after a drag, for tests to drive (with snaps).
    QVariantAnimation *snapAnimation() const { return m_snapAnimation; }

protected:
    void placeContent(const QRect &area, double value) override;
    QRect opaqueContentRect() const override;

private:
    class Frame;
    void setShare(double share);
    void settle();

    bool m_scrollControlled;
    std::optional<SheetSnaps> m_snaps;
    double m_share = 1.0;
    int m_areaHeight = 0;
    Frame *m_frame;
    QVariantAnimation *m_snapAnimation = nullptr;
};

// The side sheet's surface with a title bar (title, close button in a 56 by
// 56 box) above the body.
class SideSheetPanel : public QWidget {
    Q_OBJECT
public:
    SideSheetPanel(const SheetTitle &title, QWidget *body, QWidget *parent = nullptr);
    QLabel *titleLabel() const { return m_title; }
    IconButton *closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
    IconButton *m_close;
};

template <class T>
[[nodiscard]] QCoro::Task<std::optional<T>>
showModalSideSheet(const QWidget *context, QWidget *body, int maxWidth, bool isScrollControlled,
                   const SheetTitle &title);

template <class T>
[[nodiscard]] QCoro::Task<std::optional<T>>
showBottomSheet(const QWidget *context, QWidget *body, bool isScrollControlled = true,
                std::optional<SheetSnaps> snaps = std::nullopt);

template <class T>
[[nodiscard]] QCoro::Task<std::optional<T>>
showSheet(const QWidget *context, QWidget *body, const SheetTitle &title,
          bool isScrollControlled = true, int width = 320,
          std::optional<SheetSnaps> snaps = std::nullopt);

void showExtendPage(const QWidget *context, QWidget *body, const SheetTitle &title,
                    std::optional<int> extendPageWidth = std::nullopt, bool isBlur = true,
                    bool isScaffold = false);

// The route showModalSideSheet pushes, apart for tests and the gallery. A
// colour scheme carried by `context`'s place (ThemeScope) goes with it.
std::unique_ptr<SideSheetRoute> makeModalSideSheetRoute(QWidget *body, int maxWidth,
                                                        const SheetTitle &title,
                                                        const QWidget *context = nullptr);

QString sheetBarrierLabel();

template <class T>
[[nodiscard]] QCoro::Task<std::optional<T>>
showModalSideSheet(const QWidget *context, QWidget *body, int maxWidth, bool isScrollControlled,
                   const SheetTitle &title) {
    Q_UNUSED(isScrollControlled); // the side sheet's layout has no use for it
    Navigator *navigator = navigatorFor(context, body, "a side sheet");
    if (!navigator)
        co_return std::nullopt;
    QCoro::Task<std::optional<T>> pending =
        navigator->push<T>(makeModalSideSheetRoute(body, maxWidth, title, context));
    co_return co_await pending;
}

template <class T>
[[nodiscard]] QCoro::Task<std::optional<T>> showBottomSheet(const QWidget *context, QWidget *body,
                                                            bool isScrollControlled,
                                                            std::optional<SheetSnaps> snaps) {
    Navigator *navigator = navigatorFor(context, body, "a bottom sheet");
    if (!navigator)
        co_return std::nullopt;
    QCoro::Task<std::optional<T>> pending = navigator->push<T>(std::make_unique<BottomSheetRoute>(
        body, isScrollControlled, sheetBarrierLabel(), std::move(snaps)));
    co_return co_await pending;
}

template <class T>
[[nodiscard]] QCoro::Task<std::optional<T>>
showSheet(const QWidget *context, QWidget *body, const SheetTitle &title, bool isScrollControlled,
          int width, std::optional<SheetSnaps> snaps) {
    Navigator *navigator = Navigator::of(context);
    if (navigator && currentViewMode(navigator) == ViewMode::mobile) {
        QCoro::Task<std::optional<T>> pending =
            showBottomSheet<T>(context, body, isScrollControlled, std::move(snaps));
        co_return co_await pending;
    }
    QCoro::Task<std::optional<T>> pending =
        showModalSideSheet<T>(context, body, width, isScrollControlled, title);
    co_return co_await pending;
}

} // namespace tw
