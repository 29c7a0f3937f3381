#include "widgets/tab_strip.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QTabBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace tw {

namespace {

// Room kept beside a tab the keyboard brought into view.
constexpr int kRevealMargin = 16;

// The tabs; the wheel over them goes to the strip instead of changing the
// current tab.
class StripTabBar : public QTabBar {
public:
    explicit StripTabBar(TabStrip *strip)
        : QTabBar(strip)
        , m_strip(strip) {}

protected:
    void wheelEvent(QWheelEvent *event) override {
        QApplication::sendEvent(m_strip->viewport(), event);
        event->accept();
    }

private:
    TabStrip *m_strip;
};

} // namespace

TabStrip::TabStrip(QWidget *parent)
    : QScrollArea(parent)
    , m_tabBar(new StripTabBar(this))
    , m_row(new QWidget(this)) {
    m_tabBar->setExpanding(false);
    m_tabBar->setUsesScrollButtons(false);
    m_tabBar->setDrawBase(false);
    m_tabBar->setDocumentMode(true);
    m_tabBar->setElideMode(Qt::ElideNone);
    m_tabBar->setAutoFillBackground(false);
    m_tabBar->setParent(m_row);
    m_row->setAutoFillBackground(false);
    setWidget(m_row);
    // As wide as the strip at least, as wide as its tabs at most: the tabs
    // stand at the start edge.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    m_tabBar->installEventFilter(this);
    // Tabs added while hidden ask the row, not the bar, for a new layout.
    m_row->installEventFilter(this);
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        // After the bar has laid the tabs out anew.
        QMetaObject::invokeMethod(
            this, [this, index] { reveal(index); }, Qt::QueuedConnection);
    });
}

QSize TabStrip::sizeHint() const {
    const QSize bar = m_tabBar->sizeHint();
    return {bar.width() + frameWidth() * 2, bar.height() + frameWidth() * 2};
}

QSize TabStrip::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

bool TabStrip::eventFilter(QObject *watched, QEvent *event) {
    if ((watched == m_tabBar || watched == m_row) &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        if (watched == m_row && event->type() == QEvent::Resize)
            placeTabs();
        updateGeometry();
        updateOverflow();
    }
    return QScrollArea::eventFilter(watched, event);
}

void TabStrip::resizeEvent(QResizeEvent *event) {
    QScrollArea::resizeEvent(event);
    updateOverflow();
}

void TabStrip::wheelEvent(QWheelEvent *event) {
    // Either wheel direction moves the strip along; down and right go
    // towards its end.
    QScrollBar *along = horizontalScrollBar();
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    int delta = 0;
    if (!pixels.isNull()) {
        delta = std::abs(pixels.y()) > std::abs(pixels.x()) ? pixels.y() : pixels.x();
    } else {
        const int notches = std::abs(angle.y()) > std::abs(angle.x()) ? angle.y() : angle.x();
        delta = int(
            std::lround(notches / 120.0 * along->singleStep() * QApplication::wheelScrollLines()));
    }
    if (event->inverted())
        delta = -delta;
    along->setValue(along->value() - delta);
    event->accept();
}

void TabStrip::setCoveredEnd(int pixels) {
    pixels = std::max(0, pixels);
    if (pixels == m_coveredEnd)
        return;
    m_coveredEnd = pixels;
    updateOverflow();
    placeTabs();
    // Once the row has its new width.
    QMetaObject::invokeMethod(
        this, [this] { reveal(m_tabBar->currentIndex()); }, Qt::QueuedConnection);
}

void TabStrip::placeTabs() {
    // The room after the last tab is on the left right to left.
    m_tabBar->setGeometry(isRightToLeft() ? m_coveredEnd : 0, 0,
                          std::max(0, m_row->width() - m_coveredEnd), m_row->height());
}

void TabStrip::changeEvent(QEvent *event) {
    QScrollArea::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        placeTabs();
}

void TabStrip::updateOverflow() {
    // The row is as wide as the tabs and the room after them at least; the
    // strip makes it as wide as itself otherwise.
    const int tabsWidth = m_tabBar->minimumSizeHint().width();
    m_row->setMinimumSize(tabsWidth + m_coveredEnd, m_tabBar->sizeHint().height());
    const bool overflows = tabsWidth > viewport()->width();
    if (overflows == m_overflows)
        return;
    m_overflows = overflows;
    emit overflowChanged(overflows);
}

void TabStrip::reveal(int index) {
    if (index < 0 || index >= m_tabBar->count())
        return;
    const QRect tab = m_tabBar->tabRect(index);
    const QRect shown(m_tabBar->mapTo(viewport(), tab.topLeft()), tab.size());
    // The covered end is the right edge left to right, the left one right to
    // left; `shown` is in the viewport's drawn coordinates.
    const int startRoom = kRevealMargin + (isRightToLeft() ? m_coveredEnd : 0);
    const int endRoom = kRevealMargin + (isRightToLeft() ? 0 : m_coveredEnd);
    const QRect room = viewport()->rect().adjusted(startRoom, 0, -endRoom, 0);
    // How far the tabs must move to the left to bring this one into view.
    int shift = 0;
    if (shown.right() > room.right())
        shift = std::min(shown.right() - room.right(), shown.left() - room.left());
    else if (shown.left() < room.left())
        shift = shown.left() - room.left();
    if (shift == 0)
        return;
    // Right to left a larger value moves the tabs to the right.
    QScrollBar *along = horizontalScrollBar();
    along->setValue(along->value() + (isRightToLeft() ? -shift : shift));
}

} // namespace tw
