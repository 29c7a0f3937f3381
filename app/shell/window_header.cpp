/*
 * Draws the title bar and turns clicks and drags on it into actions on the window that holds it.
 * The buttons change that window directly, except close, which only emits a signal. The pin and
 * maximise flags are copies of the window's state: syncWithWindow re-reads them, and
 * refreshButtons carries them over to the icons, names and tooltips. A left press arms a drag, and
 * the first move that goes far enough hands it to the system.
 */
#include "shell/window_header.h"

#include "l10n/app_localizations.h"

#include "shell/app_icon.h"
#include "shell/title_text.h"
#include "ui_support/color_ext.h"
#include "widgets/context.h"
#include "widgets/icons.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace tw {

namespace {

class AppIconView : public QWidget {
public:
    explicit AppIconView(QWidget *parent)
        : QWidget(parent) {
        setFixedSize(24, 24);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        // Passing the device pixel ratio lets the picture match the screen's real pixels, for
        // instance 48 for these 24 at a ratio of 2.
        painter.drawPixmap(0, 0, appIconPixmap(24, devicePixelRatioF()));
    }
};

} // namespace

WindowHeader::WindowHeader(QWidget *parent)
    : QWidget(parent)
    , m_pin(new IconButton(QStringLiteral("push_pin"), QString(), this))
    , m_minimize(new IconButton(QStringLiteral("remove"), QString(), this))
    , m_maximize(new IconButton(QStringLiteral("crop_square"), QString(), this))
    , m_close(new IconButton(QStringLiteral("close"), QString(), this)) {
    setFixedHeight(kHeight);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(8); // at the start edge, also right to left
    layout->addWidget(new AppIconView(this));
    layout->addSpacing(8);
    // Drawn from a picture: the UI thread never loads the CJK face for it.
    auto *title = new TitleText(QString::fromUtf8(kTitle), textTheme(this).titleSmall.font, this);
    // The only item with a stretch factor: the title takes all spare width and so pushes the
    // buttons to the end edge.
    layout->addWidget(title, 1);
    for (IconButton *button : {m_pin, m_minimize, m_maximize, m_close}) {
        button->setBoxSize(kHeight);
        layout->addWidget(button);
    }
    // A reader tells the pin's state as a checked toggle, in its own words.
    m_pin->setCheckable(true);
    connect(m_pin, &IconButton::clicked, this, &WindowHeader::togglePinned);
    connect(m_minimize, &IconButton::clicked, this, &WindowHeader::minimize);
    connect(m_maximize, &IconButton::clicked, this, &WindowHeader::toggleMaximized);
    connect(m_close, &IconButton::clicked, this, &WindowHeader::closeRequested);
    syncWithWindow();
    retranslate();
}

void WindowHeader::togglePinned() {
    m_pinned = !m_pinned;
    QWidget *w = window();
    // Read before the flag changes, since afterwards the window counts as hidden. A window that
    // was not showing stays that way.
    const bool wasVisible = w->isVisible();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, m_pinned);
    if (wasVisible)
        w->show(); // changing the flags hides a window
    refreshButtons();
    emit pinnedChanged(m_pinned);
}

void WindowHeader::toggleMaximized() {
    QWidget *w = window();
    if (w->isMaximized())
        w->showNormal();
    else
        w->showMaximized();
    // Updates the button at once; the window's own state change event leads to the same call
    // again, which does no harm.
    syncWithWindow();
}

void WindowHeader::minimize() {
    window()->showMinimized();
}

// Takes both flags from the window rather than from the last click, so changes made elsewhere are
// picked up too.
void WindowHeader::syncWithWindow() {
    m_maximized = window()->isMaximized();
    m_pinned = window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    refreshButtons();
}

void WindowHeader::refreshButtons() {
    m_maximize->setIconName(m_maximized ? QStringLiteral("filter_none")
                                        : QStringLiteral("crop_square"));
    m_maximize->setIconSize(m_maximized ? 20 : 24);
    m_maximize->setAccessibleName(m_maximized ? appLocalizations().windowRestore()
                                              : appLocalizations().windowMaximize());
    m_maximize->setToolTip(m_maximize->accessibleName());
    const ColorScheme &scheme = colorScheme(this);
    // The colour comes from the current scheme, which is why a palette change must run this again.
    // Unpinned, an invalid QColor is passed in place of a colour.
    m_pin->setIconColor(m_pinned ? scheme.primary : QColor());
    m_pin->setAccessibleName(appLocalizations().windowStayOnTop());
    m_pin->setToolTip(m_pin->accessibleName());
    // Brings the button's own checked state in line with m_pinned, also when togglePinned was
    // called from code and no click had flipped it.
    m_pin->setChecked(m_pinned);
    update();
}

void WindowHeader::retranslate() {
    m_minimize->setAccessibleName(appLocalizations().windowMinimize());
    m_minimize->setToolTip(m_minimize->accessibleName());
    m_close->setAccessibleName(appLocalizations().toolkitClose());
    m_close->setToolTip(m_close->accessibleName());
    // The names of the pin and maximise buttons are set there, since the latter depends on the
    // window's state.
    refreshButtons();
}

void WindowHeader::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const ColorScheme &scheme = colorScheme(this);
    painter.fillRect(rect(), scheme.surface);
    // Painted over the surface colour, which shows through as far as the soft colour is
    // translucent.
    painter.fillRect(rect(), toSoft(scheme.secondary));
}

void WindowHeader::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        // Only remembers the spot; the press alone must not start a move.
        m_pressedAt = event->position().toPoint();
        m_dragArmed = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void WindowHeader::mouseMoveEvent(QMouseEvent *event) {
    // The move starts once the pointer really moves, so a double click still
    // reaches the title bar.
    if (m_dragArmed && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_pressedAt).manhattanLength() >=
            QApplication::startDragDistance()) {
        // Disarmed first, so one press starts at most one system move; the system may keep the
        // release that would otherwise disarm it.
        m_dragArmed = false;
        if (QWindow *handle = window()->windowHandle())
            handle->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void WindowHeader::mouseReleaseEvent(QMouseEvent *event) {
    m_dragArmed = false;
    QWidget::mouseReleaseEvent(event);
}

// Qt sends the second press of a double click here and not to mousePressEvent, so no drag is armed
// by it.
void WindowHeader::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        toggleMaximized();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void WindowHeader::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else if (event->type() == QEvent::PaletteChange)
        refreshButtons();
}

} // namespace tw
