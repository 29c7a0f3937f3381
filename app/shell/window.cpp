/*
 * Stacks the header, the page content, the message layer and eight resize strips in a frameless
 * window, and turns raw window events into the signals the rest of the app uses. Moves and resizes
 * set pending flags and restart one shared timer; settle reports them when it runs out. Geometry
 * flows from resizeEvent through layoutLayers to the body, whose own resize, caught in
 * eventFilter, sizes the content and the messages. A close request goes to the close handler
 * unless closeForExit has set its flag first.
 */
#include "shell/window.h"

#include "shell/app_icon.h"
#include "shell/drawing_surface.h"
#include "shell/message_layer.h"
#include "shell/window_header.h"
#include "shell/window_placement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cmath>

namespace tw {

namespace {

// Thickness of the side strips and side length of the corner squares, in logical pixels.
constexpr int kGrip = 6;

// An invisible strip along an edge or corner that resizes the frameless
// window through the system.
class ResizeGrip : public QWidget {
public:
    ResizeGrip(Qt::Edges edges, QWidget *parent)
        : QWidget(parent)
        , m_edges(edges) {
        setFocusPolicy(Qt::NoFocus);
        const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
        const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
        // A corner has one edge of each direction. Top-left and bottom-right share the falling
        // diagonal cursor, the other two corners the rising one.
        if (horizontal && vertical)
            setCursor(
                (edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge))
                    ? Qt::SizeFDiagCursor
                    : Qt::SizeBDiagCursor);
        else
            setCursor(horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    }
    Qt::Edges edges() const { return m_edges; }

protected:
    void mousePressEvent(QMouseEvent *event) override {
        // The native handle is null until the system window exists. From startSystemResize on, the
        // system runs the resize, so no move or release handling is needed here.
        QWindow *handle = window()->windowHandle();
        if (event->button() == Qt::LeftButton && handle && !window()->isMaximized())
            handle->startSystemResize(m_edges);
    }

private:
    Qt::Edges m_edges;
};

} // namespace

// The message layer is made with m_body as its parent, so m_body must stay declared before
// m_messages: members are initialised in the order of their declaration.
Window::Window(const WindowProps &props, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_header(new WindowHeader(this))
    , m_body(new QWidget(this))
    , m_messages(new MessageLayer(m_body))
    , m_settle(new QTimer(this)) {
    setWindowTitle(QString::fromUtf8(kTitle));
    // No icon yet: the window system draws it in every size it offers, which
    // the first frame need not wait for (setSystemIcon, after it).
    setMinimumSize(kWindowMinimumWidth, kWindowMinimumHeight);
    // Rounded first, then raised to the minimum: a stored width of 900.6 gives 901, one of 200
    // gives 380.
    resize(std::max(kWindowMinimumWidth, int(std::lround(props.width))),
           std::max(kWindowMinimumHeight, int(std::lround(props.height))));
    m_body->installEventFilter(this);
    // Mouse moves go to the widget under the pointer, not to the window.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    // Each start() of a running timer begins the interval again, so a long drag gives one report
    // at its end rather than one per step.
    m_settle->setSingleShot(true);
    m_settle->setInterval(kSettleMs);
    connect(m_settle, &QTimer::timeout, this, &Window::settle);
    connect(m_header, &WindowHeader::closeRequested, this, [this] {
        if (m_closeHandler)
            m_closeHandler();
    });
    const Qt::Edges edges[] = {Qt::LeftEdge,
                               Qt::RightEdge,
                               Qt::TopEdge,
                               Qt::BottomEdge,
                               Qt::TopEdge | Qt::LeftEdge,
                               Qt::TopEdge | Qt::RightEdge,
                               Qt::BottomEdge | Qt::LeftEdge,
                               Qt::BottomEdge | Qt::RightEdge};
    for (Qt::Edges edge : edges)
        m_grips << new ResizeGrip(edge, this);
    // Needs the final size, since centring computes from size(); it therefore comes after
    // resize().
    applyPlacement(props);
    retranslate();
    layoutLayers();
}

Window::~Window() = default;

void Window::applyPlacement(const WindowProps &props) {
    const WindowPlacement placement =
        placeWindow(props, displayRectangles(QGuiApplication::screens()));
    switch (placement.kind) {
    case WindowPlacement::Kind::centre:
        if (QScreen *screen = QGuiApplication::primaryScreen())
            move(centredPosition(size(), screen->availableGeometry()));
        break;
    case WindowPlacement::Kind::move:
        move(placement.position);
        break;
    case WindowPlacement::Kind::system:
        break;
    }
    // Placing is no move of the user's.
    m_pendingMove = false;
    m_settle->stop();
}

void Window::setContent(QWidget *content) {
    if (m_content == content)
        return;
    // Deleted later, not at once, because the call may come from code still running inside the old
    // content.
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    if (m_content) {
        // Changing the parent hides a widget, hence the show() below. The geometry is set by hand
        // because the body sends no resize event when only its content changes.
        m_content->setParent(m_body);
        m_content->setGeometry(m_body->rect());
        m_content->show();
    }
    // A newly added child lies on top of its siblings, so the messages are lifted above it again.
    m_messages->raise();
}

void Window::message(const QString &text) {
    m_messages->message(text);
}

void Window::setMessageOffset(const QPointF &offset) {
    m_messages->setOffset(offset);
}

void Window::closeForExit() {
    // Must be set before close(), because closeEvent reads it during that call. It is not reset,
    // so later closes are accepted as well.
    m_closingForExit = true;
    close();
}

void Window::setSystemIcon() {
    setWindowIcon(appIcon());
}

void Window::showAndActivate() {
    // Clears only the minimised bit, so a window that was maximised before comes back maximised.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    // Done before show(), and only for a hidden window; one already on screen is just raised and
    // activated.
    if (!isVisible())
        prepareDrawingSurface(this);
    show();
    raise();
    activateWindow();
}

void Window::setSettleDelay(int ms) {
    m_settle->setInterval(ms);
}

void Window::closeEvent(QCloseEvent *event) {
    if (m_closingForExit) {
        event->accept();
        return;
    }
    // An ignored close event leaves the window open; what happens next is up to the handler, and
    // without one nothing does.
    event->ignore();
    if (m_closeHandler)
        m_closeHandler();
}

void Window::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    // Changes made while the window is hidden, such as the placement at start-up, are not the
    // user's and are not reported.
    if (!isVisible())
        return;
    m_pendingMove = true;
    m_settle->start();
}

void Window::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutLayers();
    if (!isVisible())
        return;
    m_pendingResize = true;
    m_settle->start();
}

// Each flag is cleared before its signal, so a slot that moves or resizes the window again starts
// a new report instead of losing it. Dragging the left edge changes both size and position; both
// are then reported in one call, size first.
void Window::settle() {
    if (m_pendingResize) {
        m_pendingResize = false;
        emit resized(size());
    }
    if (m_pendingMove) {
        m_pendingMove = false;
        emit moved(pos());
    }
}

void Window::layoutLayers() {
    m_header->setGeometry(0, 0, width(), WindowHeader::kHeight);
    m_body->setGeometry(0, WindowHeader::kHeight, width(), height() - WindowHeader::kHeight);
    const int w = width();
    const int h = height();
    const bool resizable = !isMaximized() && !isFullScreen();
    // With a window of 380 by 500, the top strip is at (6, 0) and 368 by 6, the left strip at (0,
    // 6) and 6 by 488, and the bottom-right square at (374, 494) and 6 by 6. Raising them keeps
    // them above the header and the body, which would otherwise take their mouse presses.
    for (QWidget *grip : m_grips) {
        const Qt::Edges edges = static_cast<ResizeGrip *>(grip)->edges();
        // A side strip spans its edge between the corner squares.
        const bool horizontalOnly = !(edges & (Qt::TopEdge | Qt::BottomEdge));
        const bool verticalOnly = !(edges & (Qt::LeftEdge | Qt::RightEdge));
        const int x = verticalOnly ? kGrip : ((edges & Qt::RightEdge) ? w - kGrip : 0);
        const int y = horizontalOnly ? kGrip : ((edges & Qt::BottomEdge) ? h - kGrip : 0);
        grip->setGeometry(x, y, verticalOnly ? w - 2 * kGrip : kGrip,
                          horizontalOnly ? h - 2 * kGrip : kGrip);
        // A maximised or full-screen window has no edges to drag, and hidden strips leave its
        // border pixels to the widgets below.
        grip->setVisible(resizable);
        grip->raise();
    }
}

// As a filter on the application this sees the events of other windows too, so the window() test
// must stay. It only observes: the base class returns false, and the event goes on to its
// receiver.
bool Window::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseMove && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == this)
        emit pointerMoved();
    if (watched == m_body && event->type() == QEvent::Resize) {
        if (m_content)
            m_content->setGeometry(m_body->rect());
        m_messages->setGeometry(m_body->rect());
        m_messages->raise();
        emit contentWidthChanged(m_body->width());
    }
    return QWidget::eventFilter(watched, event);
}

bool Window::event(QEvent *event) {
    // Activated with no control of its own to return to, Qt would hand the
    // focus to the first control made, the title bar's. The page's first
    // control takes it instead (the sign-in page's e-mail field); Tab still
    // reaches the title bar after the page's last control.
    if (event->type() == QEvent::WindowActivate && !focusWidget())
        if (QWidget *first = firstPageStop())
            first->setFocus(Qt::ActiveWindowFocusReason);
    return QWidget::event(event);
}

// The focus chain is a ring through the whole window, so the walk ends when it comes back to the
// window itself. Header controls are in the ring too but are not inside m_body. Null means that
// the page has no control to focus.
QWidget *Window::firstPageStop() const {
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (w->window() == this && m_body->isAncestorOf(w) && takesTabFocus(w))
            return w;
    return nullptr;
}

// isVisibleTo asks whether the widget would show once the window does, so the answer also holds
// before that. Comparing the masked policy with TabFocus accepts StrongFocus, which includes it,
// and turns down ClickFocus.
bool Window::takesTabFocus(const QWidget *widget) const {
    // A widget whose focus goes to its proxy is reached through the proxy.
    return widget->isVisibleTo(this) && widget->isEnabled() && !widget->focusProxy() &&
           (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

bool Window::ownsActiveWindow() const {
    // A dialog of the window's own (a file dialog is a window of its own)
    // keeps the app in use: the rendering goes on under it and in it.
    for (const QWidget *active = QApplication::activeWindow(); active;) {
        if (active == this)
            return true;
        const QWidget *owner = active->parentWidget();
        active = owner ? owner->window() : nullptr;
    }
    return false;
}

void Window::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::WindowStateChange:
        // The system can change the state without the header's buttons, so the header re-reads it
        // here, and the strips are shown or hidden to match.
        m_header->syncWithWindow();
        layoutLayers();
        if (isMinimized())
            emit minimized();
        break;
    case QEvent::ActivationChange:
        emit activeChanged(isActiveWindow() || ownsActiveWindow());
        break;
    case QEvent::LanguageChange:
        retranslate();
        break;
    default:
        break;
    }
}

void Window::retranslate() {
    setWindowTitle(QString::fromUtf8(kTitle));
    setAccessibleName(QString::fromUtf8(kTitle));
}

} // namespace tw
