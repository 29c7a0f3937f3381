#include "widgets/sheets.h"

#include "widgets/banded_fill.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/motion.h"
#include "widgets/scaffold.h"
#include "widgets/start_label.h"
#include "widgets/theme.h"
#include "widgets/toolkit_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tw {

QString sheetBarrierLabel() {
    return toolkitText(ToolkitText::close);
}

SideSheetRoute::SideSheetRoute(QWidget *content, int maxWidth, std::optional<QColor> barrierColor,
                               bool blur, const QString &barrierLabel)
    : ModalRoute(content, kForward, kReverse,
                 Barrier{barrierColor.value_or(QColor(0, 0, 0, 138)), barrierLabel, curves::ease()},
                 blur)
    , m_maxWidth(maxWidth) {}

double SideSheetRoute::sheetLeft(double areaWidth, double sheetWidth, double t) {
    static const QEasingCurve slide = curves::sheetSlide();
    const double v = t <= 0 ? 0.0 : (t >= 1 ? 1.0 : slide.valueForProgress(t));
    return areaWidth - sheetWidth * v;
}

void SideSheetRoute::placeContent(const QRect &area, double value) {
    QWidget *sheet = content();
    if (!sheet)
        return;
    // The sheet's own width (its hint within its minimum and maximum) when
    // unbounded, else the bound; never wider than the navigator.
    int width = m_maxWidth;
    if (m_maxWidth == kUnbounded)
        width = std::clamp(sheet->sizeHint().width(), sheet->minimumWidth(),
                           std::max(sheet->minimumWidth(), sheet->maximumWidth()));
    width = std::clamp(width, 0, area.width());
    const QSize size(width, area.height());
    const double left = sheetLeft(area.width(), width, value);
    sheet->setGeometry(QRect(QPoint(int(std::lround(left)), 0), size));
    if (size != m_lastSize) {
        m_lastSize = size;
        setBarrierClip(QMargins(0, 0, width, 0));
        emit sheetSizeChanged(size);
    }
}

void SideSheetRoute::paintSnapshot(QPainter &painter, const QPixmap &snapshot,
                                   const QRect &geometry, double) {
    painter.drawPixmap(geometry.topLeft(), snapshot);
}

QRect SideSheetRoute::opaqueContentRect() const {
    const QWidget *sheet = content();
    return sheet && sheet->testAttribute(Qt::WA_OpaquePaintEvent) ? sheet->geometry() : QRect();
}

// The bottom sheet's surface: a drag handle above the body, the top corners
// rounded. Dragging it down follows the pointer; let go below half its
// height and it closes. With snap sizes a drag first resizes it.
class BottomSheetRoute::Frame : public QWidget {
public:
    Frame(BottomSheetRoute *route, QWidget *body)
        : m_route(route) {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 48, 0, 0); // the handle's band
        layout->setSpacing(0);
        if (body)
            layout->addWidget(body);
        setAttribute(Qt::WA_StyledBackground, false);
    }

    static constexpr int kRadius = 28;

    // Below the rounded corners the surface covers every pixel.
    QRect opaqueRect() const {
        if (colorScheme(this).surfaceContainerLow.alpha() != 255)
            return {};
        return geometry().adjusted(0, kRadius, 0, 0);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        const ColorScheme &scheme = colorScheme(this);
        const QRectF r = QRectF(rect());
        const qreal radius = kRadius;
        // Only the band of the corners is drawn as a smooth path; the rest is
        // a plain fill, far cheaper than an antialiased path this tall. The
        // band reaches a pixel into the fill, so no seam shows at a
        // fractional scale.
        if (r.height() > radius)
            painter.fillRect(r.adjusted(0, radius, 0, 0), scheme.surfaceContainerLow);
        const qreal bandBottom = std::min(r.bottom(), r.top() + radius + 1);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(roundedEndPath(r, radius, bandBottom, RoundedEnd::top),
                         scheme.surfaceContainerLow);
        QColor handle = scheme.onSurfaceVariant;
        handle.setAlphaF(0.4f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(handle);
        painter.drawRoundedRect(QRectF((width() - 32) / 2.0, 22, 32, 4), 2, 2);
    }
    void mousePressEvent(QMouseEvent *event) override {
        m_dragStart = event->globalPosition().y();
        m_startShare = m_route->m_share;
        m_dragging = event->button() == Qt::LeftButton;
        if (m_dragging && m_route->m_snapAnimation)
            m_route->m_snapAnimation->stop();
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent *event) override {
        if (!m_dragging || height() <= 0)
            return;
        const double dy = event->globalPosition().y() - m_dragStart;
        if (m_route->m_snaps && m_route->m_areaHeight > 0) {
            // Between the smallest and largest size the sheet grows and
            // shrinks with the pointer; further down it leaves with it.
            const SheetSnaps &snaps = *m_route->m_snaps;
            const double wanted = m_startShare - dy / m_route->m_areaHeight;
            m_route->setShare(std::clamp(wanted, snaps.min, snaps.max));
            const double below = std::max(0.0, snaps.min - wanted) * m_route->m_areaHeight;
            m_route->animation()->setValue(std::clamp(1.0 - below / height(), 0.0, 1.0));
            return;
        }
        m_route->animation()->setValue(std::clamp(1.0 - std::max(0.0, dy) / height(), 0.0, 1.0));
    }
    void mouseReleaseEvent(QMouseEvent *) override {
        if (!m_dragging)
            return;
        m_dragging = false;
        if (m_route->animation()->value() < 0.5 && m_route->navigator()) {
            m_route->navigator()->removeRoute(m_route);
            return;
        }
        m_route->animation()->forward();
        if (m_route->m_snaps)
            m_route->settle();
    }

private:
    BottomSheetRoute *m_route;
    double m_dragStart = 0;
    double m_startShare = 1.0;
    bool m_dragging = false;
};

double SheetSnaps::nearestStop(double share) const {
    if (stops.isEmpty())
        return share;
    double nearest = stops.first();
    for (double stop : stops)
        if (std::abs(stop - share) < std::abs(nearest - share))
            nearest = stop;
    return nearest;
}

BottomSheetRoute::BottomSheetRoute(QWidget *body, bool isScrollControlled,
                                   const QString &barrierLabel, std::optional<SheetSnaps> snaps)
    : ModalRoute(nullptr, kForward, kReverse, Barrier{QColor(0, 0, 0, 138), barrierLabel, {}},
                 false)
    , m_scrollControlled(isScrollControlled)
    , m_snaps(std::move(snaps))
    , m_frame(nullptr) {
    // The frame is the content; made here so the route owns its look.
    m_frame = new Frame(this, body);
    setContentWidget(m_frame);
    if (m_snaps) {
        m_share = std::clamp(m_snaps->initial, m_snaps->min, m_snaps->max);
        m_snapAnimation = new QVariantAnimation(this);
        m_snapAnimation->setDuration(int(kSnap.count()));
        m_snapAnimation->setEasingCurve(curves::decelerate());
        connect(m_snapAnimation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &share) { setShare(share.toDouble()); });
    }
}

void BottomSheetRoute::setShare(double share) {
    if (share == m_share)
        return;
    m_share = share;
    if (QWidget *host = m_frame ? m_frame->parentWidget() : nullptr)
        placeContent(host->rect(), animation()->value());
}

void BottomSheetRoute::settle() {
    const double target = m_snaps->nearestStop(m_share);
    m_snapAnimation->stop();
    if (reducedMotion() || target == m_share) {
        setShare(target);
        return;
    }
    m_snapAnimation->setStartValue(m_share);
    m_snapAnimation->setEndValue(target);
    m_snapAnimation->start();
}

QRect BottomSheetRoute::opaqueContentRect() const {
    return m_frame ? m_frame->opaqueRect() : QRect();
}

void BottomSheetRoute::placeContent(const QRect &area, double value) {
    if (!m_frame)
        return;
    static const QEasingCurve rise = curves::decelerate();
    const int width = std::min(kMaxWidth, area.width());
    m_areaHeight = area.height();
    int wanted = m_snaps                        ? int(std::lround(area.height() * m_share))
                 : m_frame->hasHeightForWidth() ? m_frame->heightForWidth(width)
                                                : m_frame->sizeHint().height();
    const int limit = m_scrollControlled ? area.height() : area.height() * 9 / 16;
    const int height = std::clamp(wanted, 0, limit);
    const double v = value <= 0 ? 0.0 : (value >= 1 ? 1.0 : rise.valueForProgress(value));
    const int top = int(std::lround(area.height() - height * v));
    m_frame->setGeometry(QRect((area.width() - width) / 2, top, width, height));
}

SideSheetPanel::SideSheetPanel(const SheetTitle &title, QWidget *body, QWidget *parent)
    : QWidget(parent) {
    // It fills itself with the surface colour: nothing beneath shows.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new QWidget(this);
    bar->setFixedHeight(56);
    auto *row = new QHBoxLayout(bar);
    // The inset before the title is an item, not a margin: items mirror
    // with the layout in right-to-left, margins stay where they are.
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addSpacing(16);
    const QString text = title.text();
    m_title = new StartLabel(text, bar);
    m_title->setFont(textTheme(this).titleLarge.font);
    followLanguage(m_title, title,
                   [label = m_title](const QString &renamed) { label->setText(renamed); });
    m_close = new IconButton(QStringLiteral("close"), toolkitText(ToolkitText::close), bar);
    m_close->setBoxSize(56);
    connect(m_close, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
    row->addWidget(m_title, 1);
    row->addWidget(m_close);
    column->addWidget(bar);
    // A body with a header of its own (title and close) asks for no bar by
    // giving no title: two titles and two close buttons would stack.
    bar->setVisible(!text.isEmpty());
    if (body)
        column->addWidget(body, 1);
}

void SideSheetPanel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), colorScheme(this).surface);
}

std::unique_ptr<SideSheetRoute> makeModalSideSheetRoute(QWidget *body, int maxWidth,
                                                        const SheetTitle &title,
                                                        const QWidget *context) {
    auto *panel = new SideSheetPanel(title, body);
    // The sheet shows in the colour scheme of the place it was opened from.
    if (const ThemeScope *scope = context ? ThemeScope::find(context) : nullptr)
        ThemeScope::apply(panel, scope->colorScheme());
    return std::make_unique<SideSheetRoute>(panel, maxWidth, std::nullopt, false,
                                            sheetBarrierLabel());
}

void showExtendPage(const QWidget *context, QWidget *body, const SheetTitle &title,
                    std::optional<int> extendPageWidth, bool isBlur, bool isScaffold) {
    Navigator *navigator = navigatorFor(context, body, "an extend page");
    if (!navigator)
        return;
    // One wrapper for the page's whole life, so the body keeps its state.
    auto *wrapped = new QWidget;
    auto *wrapLayout = new QVBoxLayout(wrapped);
    wrapLayout->setContentsMargins(0, 0, 0, 0);
    if (body)
        wrapLayout->addWidget(body);

    if (currentViewMode(navigator) == ViewMode::mobile) {
        CommonScaffold::Options options;
        options.body = wrapped;
        options.title = title.text();
        options.automaticallyImplyLeading = true;
        auto *page = new CommonScaffold(options);
        followLanguage(page, title, [page](const QString &text) { page->retitle(text); });
        // Nobody waits for an extend page.
        QCoro::Task<std::optional<std::any>> ignored =
            navigator->pushRoute(BaseNavigator::routeFor(navigator, page));
        return;
    }
    auto *box = new QWidget;
    box->setFixedWidth(extendPageWidth.value_or(300));
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    CommonScaffold::Options options;
    options.body = wrapped;
    options.title = title.text();
    options.automaticallyImplyLeading = isScaffold;
    if (!isScaffold) {
        auto *close = new IconButton(QStringLiteral("close"), toolkitText(ToolkitText::close));
        close->setBoxSize(56);
        QObject::connect(close, &QAbstractButton::clicked, close,
                         [close] { requestRouteClose(close); });
        // The way out stays beside the page's own actions (a Reset).
        options.closingActions = QList<QWidget *>{close};
    }
    auto *frame = new CommonScaffold(options);
    followLanguage(frame, title, [frame](const QString &text) { frame->retitle(text); });
    boxLayout->addWidget(frame);
    auto route = std::make_unique<SideSheetRoute>(box, SideSheetRoute::kUnbounded,
                                                  QColor(0, 0, 0, 97), isBlur, QString());
    QCoro::Task<std::optional<std::any>> ignored = navigator->pushRoute(std::move(route));
}

} // namespace tw
