#pragma once

// The banners at the top of the dashboard: one image at a time in a box
// 184 px high, turning every 5 s on the page's clock (paused while hovered,
// pressed or focused), page dots below, arrows turn by hand, a tap or
// Enter opens the banner's link (at most once every 2 s; web addresses
// only). Each image is fetched once per address (http or https, at most
// 8 MiB), decoded off the UI thread, and fitted into the box by the banner
// fit rule; until then it is drawn to cover the box.

#include "models/panel_remote_config.h"
#include "pages/screen_context.h"
#include "tabs/dashboard/dashboard_rules.h"
#include "tabs/dashboard/picture_beneath.h"

#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QTimeLine;

namespace tw {

class PageClock;
class PictureFetcher;

class BannerCarousel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 184;
    static constexpr qint64 kMaxImageBytes = 8LL * 1024 * 1024;

    // A link opens in the customer's browser; nothing else is reached (an
    // image comes through the app's request client).
    struct Parts {
        std::function<bool(const QUrl &url, const QString &what)> openUrl;

        Parts(const ScreenContext &context)
            : openUrl(context.shell.openUrl) {}
    };

    // Turns on `clock` (the page's).
    BannerCarousel(const Parts &parts, PageClock &clock, QWidget *parent = nullptr);

    void setItems(const QList<Carousel> &items);
    // Whether the page has room for the banners; without it they stay
    // hidden whatever the list holds.
    void setRoom(bool room);
    bool hasRoom() const { return m_room; }
    const QList<Carousel> &items() const { return m_items; }
    int currentIndex() const { return m_index; }
    void turnTo(int index);
    bool isPaused() const;
    std::optional<dashboard::BannerFit> fitOf(const QString &address) const;
    bool hasImage(const QString &address) const { return m_images.contains(address); }
    int fetchesStarted() const { return m_fetches; }
    // Opens the shown banner's link unless one was opened less than 2 s ago.
    void activate();

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void preload(const QString &address);
    void loaded(const QString &address, const QImage &image);
    void failed(const QString &address, const QString &reason);
    void schedule();
    void updatePause();
    void updateAccessibleName();

    void updateShown();

    std::function<bool(const QUrl &url, const QString &what)> m_openUrl;
    PageClock &m_clock;
    bool m_room = true;
    PictureFetcher *m_loader;
    QList<Carousel> m_items;
    int m_index = 0;
    quint64 m_turn = 0;
    bool m_hovered = false;
    bool m_pressed = false;
    QHash<QString, QImage> m_images;
    QHash<QString, bool> m_failed;
    QHash<QString, bool> m_loading;
    QHash<QString, dashboard::BannerFit> m_fits;
    // The shown banner scaled to the size it is drawn at, made once per
    // banner and size: scaling the full image again at each frame of a turn
    // cost more than drawing the rest of the page.
    const QPixmap &scaledBanner(const QString &address, const QImage &image, const QSizeF &size);
    QString m_scaledAddress;
    QPixmap m_scaled;
    // The page beneath the banner outside its rounded box, clear inside: a
    // frame of a turn fills the box, draws the image and lays this over it,
    // so the banner paints as opaque and no frame repaints the page beneath
    // it, and no frame clips to a rounded path.
    const QPixmap &corners();
    PictureBeneath m_beneath;
    QPixmap m_corners;
    qint64 m_cornersKey = 0;
    // The page dots on their pill, drawn once per banner shown, count and
    // colours; `offset` is the pill's place within the picture's first pixel.
    const QPixmap &dots(const QPointF &offset, const QColor &shown, const QColor &other);
    QPixmap m_dots;
    quint64 m_dotsKey = 0;
    std::optional<std::chrono::milliseconds> m_lastTap;
    // A turn slides the new banner in over one second at twenty-four frames
    // a second, on a timer of its own rather than the sixty-a-second
    // animation clock.
    QTimeLine *m_slide;
    // How far the banner is from its place, in whole pixels, as last drawn:
    // a frame is drawn only when that changes.
    int slideOffset() const;
    int m_slideOffset = 0;
    // Where the shown banner's picture lies in the box at `offset` (empty
    // while it has none), and where the last frame drew it.
    QRect bannerRect(int offset);
    QRect m_bannerDrawn;
    int m_fetches = 0;
};

} // namespace tw
