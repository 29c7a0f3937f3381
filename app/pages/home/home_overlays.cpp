/*
 * Builds and runs the two layers that cover the page during loading and after a failure.
 * LoadingOverlay is a plain child widget laid over its host: it follows the host's size through an
 * event filter, takes the focus when shown and turns clicks beside the card, Esc and back requests
 * into one callback. It does not hide itself; that is left to the callback. RetryDialog is shown
 * as a route, and its buttons, Enter and back requests end in closeRoute with true or false, which
 * ask passes to the waiting coroutine.
 */
#include "pages/home/home_overlays.h"

#include "l10n/app_localizations.h"
#include "pages/home/home_subscription_check.h"
#include "widgets/busy_spinner.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/dialogs.h"
#include "widgets/elevation.h"
#include "widgets/icons.h"
#include "widgets/navigator.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tw {

namespace {

// Takes a function instead of a fixed colour and calls it at each paint, so the icon keeps up with
// a changed colour scheme. The widget is 4 px larger than the icon: size 24 makes it 28 by 28.
class IconMark : public QWidget {
public:
    IconMark(QString name, std::function<QColor(const QWidget *)> color, int size,
             QWidget *parent = nullptr)
        : QWidget(parent)
        , m_name(std::move(name))
        , m_color(std::move(color))
        , m_size(size) {
        setFixedSize(size + 4, size + 4);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        paintIcon(painter, rect(), m_name, m_color(this), m_size);
    }

private:
    QString m_name;
    std::function<QColor(const QWidget *)> m_color;
    int m_size;
};

// The visible surface is 12 px smaller than the widget on each side. That border is needed for the
// shadow, because a widget cannot paint outside its own rectangle.
class OverlayCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF surface = QRectF(rect()).adjusted(12, 12, -12, -12);
        const ColorScheme &scheme = colorScheme(this);
        paintElevation(painter, surface, 16, 8, scheme.shadow);
        QPainterPath path;
        path.addRoundedRect(surface, 16, 16);
        painter.fillPath(path, scheme.surfaceContainerHigh);
    }
};

} // namespace

LoadingOverlay::LoadingOverlay(std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , m_onTap(std::move(onTap))
    , m_card(new OverlayCard(this))
    , m_spinner(new BusySpinner(nullptr, 40)) {
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(appLocalizations().loadingConfig());
    auto *column = new QVBoxLayout(m_card);
    // The first 12 in each sum is the shadow border of OverlayCard; 32 and 28 are the padding
    // inside the visible surface. Change the border in both places together.
    column->setContentsMargins(12 + 32, 12 + 28, 12 + 32, 12 + 28);
    column->setSpacing(16);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    auto *text = new QLabel(appLocalizations().loadingConfig(), m_card);
    QFont font = text->font();
    font.setPixelSize(16);
    font.setBold(true);
    text->setFont(font);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    // No layout manages the overlay, so it watches its host to learn of size changes.
    if (parent)
        parent->installEventFilter(this);
    place();
}

// Covers the host and centres the card at its preferred size: in an 800 by 600 host, a card of 300
// by 200 lands at (250, 200). It ends with raise, so each call also puts the overlay back above
// its siblings.
void LoadingOverlay::place() {
    if (QWidget *host = parentWidget())
        setGeometry(host->rect());
    const QSize size = m_card->sizeHint();
    m_card->setGeometry(
        QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
    raise();
}

bool LoadingOverlay::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The event is only observed here; the host still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

// A back request is consumed even with no callback set, so it cannot reach the page below and
// navigate there.
bool LoadingOverlay::event(QEvent *event) {
    // The mouse's back button and other back requests are the veil tap too.
    if (event->type() == BackRequestEvent::eventType()) {
        event->accept();
        if (m_onTap)
            m_onTap();
        return true;
    }
    return QWidget::event(event);
}

void LoadingOverlay::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    place();
    // Whatever had the focus under the veil gives it up.
    QWidget *focus = QApplication::focusWidget();
    // Takes the focus if no widget has it or if the one that does lies within the host. Focus
    // elsewhere, such as in another window, is left alone.
    if (!focus || (parentWidget() && parentWidget()->isAncestorOf(focus)))
        setFocus(Qt::OtherFocusReason);
}

bool LoadingOverlay::focusNextPrevChild(bool) {
    return true; // Tab stays on the veil
}

void LoadingOverlay::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // Alpha 77 of 255 gives the 30 % veil.
    painter.fillRect(rect(), QColor(0, 0, 0, 77));
}

void LoadingOverlay::mousePressEvent(QMouseEvent *event) {
    // Accepted for every mouse button and also over the card, so that no press travels on to the
    // host. The card's rectangle includes its shadow border, so a click on the shadow does not
    // count as a veil tap.
    event->accept();
    if (event->button() == Qt::LeftButton && !m_card->geometry().contains(event->pos()) && m_onTap)
        m_onTap();
}

void LoadingOverlay::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        if (m_onTap)
            m_onTap();
        return;
    }
    // Nothing under the veil acts on keys meanwhile.
    event->accept();
}

// The buttons and the header are created without a parent and get one as the layouts take them in.
// The two colour functions are handed to IconMark and evaluated when it paints.
RetryDialog::RetryDialog(int retryCount, int maxRetries, QWidget *parent)
    : QWidget(parent)
    , m_cancel(new TextButton(appLocalizations().cancel()))
    , m_retry(new FilledButton(appLocalizations().retry()))
    , m_header(new QWidget) {
    setMaximumSize(kMaxWidth, kMaxHeight);
    setAccessibleName(appLocalizations().loadingFailed());
    const auto errorColour = [](const QWidget *w) { return colorScheme(w).error; };
    const auto infoColour = [](const QWidget *w) { return colorScheme(w).onSurfaceVariant; };

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(16);

    auto *headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(20, 16, 20, 16);
    headerRow->setSpacing(12);
    headerRow->addWidget(new IconMark(QStringLiteral("error"), errorColour, 24));
    auto *title = new QLabel(appLocalizations().loadingFailed());
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPixelSize(18);
    title->setFont(bold);
    followTextColour(title, &ColorScheme::error);
    headerRow->addWidget(title, 1);
    column->addWidget(m_header);

    auto *description = new QLabel(appLocalizations().loadingFailedDesc());
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignCenter);
    description->setContentsMargins(24, 0, 24, 0);
    column->addWidget(description);

    auto *info = new QWidget;
    auto *infoRow = new QHBoxLayout(info);
    infoRow->setContentsMargins(24, 0, 24, 0);
    infoRow->setSpacing(8);
    infoRow->addStretch(1);
    infoRow->addWidget(new IconMark(QStringLiteral("info"), infoColour, 18));
    infoRow->addWidget(new QLabel(HomeSubscriptionCheck::retryCountText(retryCount, maxRetries)));
    infoRow->addStretch(1);
    column->addWidget(info);

    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(24, 0, 24, 0);
    actions->setSpacing(8);
    actions->addStretch(1);
    m_cancel->setAccessibleName(appLocalizations().cancel());
    m_retry->setAccessibleName(appLocalizations().retry());
    followButtonIcon(m_retry, QStringLiteral("refresh"), &ColorScheme::onPrimary);
    actions->addWidget(m_cancel);
    actions->addWidget(m_retry);
    column->addLayout(actions);

    connect(m_cancel, &QPushButton::clicked, this, [this] { closeRoute(this, false); });
    connect(m_retry, &QPushButton::clicked, this, [this] { closeRoute(this, true); });
    // Retry comes first: it has the focus when the dialog arrives, so Enter
    // retries.
    setTabOrder(m_retry, m_cancel);
    // Focus given to the dialog as a whole goes to the retry button.
    setFocusProxy(m_retry);
}

// The dialog cannot be dismissed from outside, yet the answer is still optional: a route that ends
// without a value counts as Cancel. `from` is used before the first suspension and not after it,
// so it need not live until the answer comes.
QCoro::Task<bool> RetryDialog::ask(const QWidget *from, int retryCount, int maxRetries) {
    auto *dialog = new RetryDialog(retryCount, maxRetries);
    QCoro::Task<std::optional<bool>> asking =
        showCommonDialog<bool>(from, dialog, DialogOptions{.dismissible = false});
    const std::optional<bool> answer = co_await asking;
    co_return answer.value_or(false);
}

bool RetryDialog::event(QEvent *event) {
    // Esc (a back request) is Cancel.
    if (event->type() == BackRequestEvent::eventType()) {
        event->accept();
        closeRoute(this, false);
        return true;
    }
    return QWidget::event(event);
}

// Handles Enter when the focused child has not taken it. Going through click gives the same path
// as the mouse, ending in closeRoute with true. Esc has no branch here because it arrives in event
// as a back request.
void RetryDialog::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter is Retry (a focused button that takes Enter itself acts first).
        m_retry->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RetryDialog::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = colorScheme(this);
    QPainterPath surface;
    surface.addRoundedRect(QRectF(rect()), 20, 20);
    painter.fillPath(surface, scheme.surfaceContainerHigh);
    // The header fills the full width at the top of the dialog, so without the clip its square
    // tint would spill over the rounded corners.
    painter.setClipPath(surface);
    QColor tint = scheme.error;
    tint.setAlphaF(0.1f);
    painter.fillRect(m_header->geometry(), tint);
}

} // namespace tw
