/*
 * Shows traffic records as painted cards in a list and keeps that list in step with a controller.
 * The frame's loader starts the controller's fetch; the controller's changed signal runs render(),
 * which picks the loading, error, empty or content view and hands the records to the model. The
 * delegate reads a record back through recordOf() and paints it from the strings of textsOf().
 * spokenText() joins the same strings, so the card and its spoken form show equal figures.
 */
#include "pages/shop/traffic_detail_page.h"

#include "common/bidi_text.h"
#include "common/date_ext.h"
#include "l10n/app_localizations.h"
#include "pages/shop/traffic_detail_controller.h"
#include "pages/shop/traffic_rules.h"
#include "widgets/card_shape.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/load_state_view.h"
#include "widgets/loading_page.h"

#include <QEvent>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tw {

// --- model ------------------------------------------------------------------

TrafficLogModel::Texts TrafficLogModel::textsOf(const TrafficLog &log) {
    const AppLocalizations &l = appLocalizations();
    Texts texts;
    // A time that yields no formatted value leaves the date empty; the other texts are still
    // built.
    texts.date = formatLocalTime(log.recordAt, QStringLiteral("yyyy-MM-dd")).value_or(QString());
    texts.badge = l.magnification() + QStringLiteral(": ") + log.serverRate + QStringLiteral("x");
    texts.upload = traffic::bytesText(log.u);
    texts.download = traffic::bytesText(log.d);
    // Added from the raw bytes, not from the rounded texts, so the last digit may differ from the
    // sum a reader makes: 1029 + 1029 bytes show as 1.00 KB and 1.00 KB with a total of 2.01 KB.
    texts.total = traffic::bytesText(traffic::totalBytes(log.u, log.d));
    return texts;
}

// The badge already carries its own label, so only the three amounts get one put in front here.
QString TrafficLogModel::spokenText(const TrafficLog &log) const {
    const Texts t = textsOf(log);
    const AppLocalizations &l = appLocalizations();
    return QStringList{t.date, t.badge, l.upload() + QStringLiteral(" ") + t.upload,
                       l.download() + QStringLiteral(" ") + t.download,
                       l.total() + QStringLiteral(" ") + t.total}
        .join(QStringLiteral(", "));
}

// --- delegate ---------------------------------------------------------------

QSize TrafficLogDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const {
    // The gap belongs to the row: 116 + 12 = 128 px, and paint() takes the 12 px off the bottom
    // again. The height must stay the same for every index, because the list is set to uniform
    // item sizes.
    return {option.rect.width(), kCardHeight + kGap};
}

void TrafficLogDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const {
    const TrafficLog *log = TrafficLogModel::recordOf(index);
    if (!log)
        return;
    const TrafficLogModel::Texts t = TrafficLogModel::textsOf(*log);
    const ColorScheme &scheme = colorScheme(option.widget);
    const AppLocalizations &l = appLocalizations();
    const bool rtl = option.direction == Qt::RightToLeft;
    // The view uses one painter for many rows, so the pen, brush and font set below must not leak
    // into the next one.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // In a row 360 px wide the card is 328 x 116 and the inner area 296 x 92.
    const QRectF card = QRectF(option.rect).adjusted(16, 0, -16, -kGap);
    paintCardLook(*painter, card, listCardLook(scheme, option.state & QStyle::State_HasFocus));
    const QRectF inner = card.adjusted(16, 12, -16, -12);
    QFont base = option.font;
    QFont dateFont = base;
    dateFont.setBold(true);
    // The painter mirrors left and right itself in right-to-left layouts.
    const Qt::Alignment start = Qt::AlignLeft;
    painter->setFont(dateFont);
    painter->setPen(scheme.onSurface);
    const QRectF firstRow(inner.left(), inner.top(), inner.width(), 28);
    painter->drawText(firstRow, start | Qt::AlignVCenter, isolatedLeftToRight(t.date));

    QFont small = base;
    // The badge must be measured in the font it is drawn with; the extra 16 px leave 8 px on
    // either side of the text. Its 24 px height, 2 px down, centres it in the 28 px first row.
    small.setPixelSize(12);
    const QFontMetricsF smallMetrics(small);
    const double badgeWidth = smallMetrics.horizontalAdvance(t.badge) + 16;
    const QRectF badge(rtl ? inner.left() : inner.right() - badgeWidth, inner.top() + 2, badgeWidth,
                       24);
    painter->setPen(Qt::NoPen);
    painter->setBrush(scheme.primaryContainer);
    painter->drawRoundedRect(badge, 12, 12);
    painter->setFont(small);
    painter->setPen(scheme.onPrimaryContainer);
    painter->drawText(badge, Qt::AlignCenter, t.badge);

    struct Column {
        QString icon;
        QString label;
        QString value;
        QColor colour;
    };
    // A scheme without a valid tertiary colour falls back to the secondary one.
    const QColor third = scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
    const QList<Column> columns{
        {QStringLiteral("upload"), l.upload(), t.upload, scheme.primary},
        {QStringLiteral("download"), l.download(), t.download, scheme.secondary},
        {QStringLiteral("data_usage"), l.total(), t.total, third}};
    const double columnWidth = inner.width() / 3.0;
    // Columns start 40 px into the inner area. Their icon, label and value take 60 px from there,
    // which ends 112 px down the 116 px card, so a taller column needs a larger kCardHeight.
    const double top = firstRow.bottom() + 12;
    for (int i = 0; i < columns.size(); ++i) {
        // Only text alignment is mirrored by the painter, not rectangles, so the column order is
        // turned by hand: in right-to-left, column 0 goes to slot 2 and column 2 to slot 0.
        const int slot = rtl ? int(columns.size()) - 1 - i : i;
        const QRectF cell(inner.left() + slot * columnWidth, top, columnWidth,
                          inner.bottom() - top);
        const Column &c = columns[i];
        const QRectF icon(cell.left() + (cell.width() - 20) / 2, cell.top(), 20, 20);
        paintIcon(*painter, icon, c.icon, c.colour, 20);
        painter->setFont(small);
        painter->setPen(scheme.onSurfaceVariant);
        painter->drawText(QRectF(cell.left(), cell.top() + 22, cell.width(), 18), Qt::AlignCenter,
                          c.label);
        // The same bold font measures and draws the value. Eliding comes before the isolation, so
        // it cannot cut off anything the isolation adds.
        QFont value = base;
        value.setBold(true);
        painter->setFont(value);
        painter->setPen(c.colour);
        painter->drawText(QRectF(cell.left(), cell.top() + 40, cell.width(), 20), Qt::AlignCenter,
                          isolatedLeftToRight(QFontMetricsF(value).elidedText(
                              c.value, Qt::ElideRight, cell.width())));
    }
    painter->restore();
}

// --- page -------------------------------------------------------------------

TrafficDetailPage::TrafficDetailPage(const Parts &parts, QWidget *parent)
    : QWidget(parent)
    , m_controller(new TrafficDetailController(parts.traffic, this))
    , m_model(new TrafficLogModel(this)) {
    // Neither setModel() nor setItemDelegate() takes ownership, hence the page as the model's
    // parent and the list as the delegate's.
    m_list = new QListView;
    m_list->setModel(m_model);
    m_list->setItemDelegate(new TrafficLogDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Lets the view measure one row for all of them, which holds because sizeHint() ignores the
    // index.
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setAccessibleName(appLocalizations().trafficDetail());
    m_list->viewport()->setAutoFillBackground(false);

    m_frame =
        new LoadingPage(appLocalizations().trafficDetail(), LoadingPage::Frame::withBack, this);
    m_frame->setContent(m_list);
    m_frame->setLoader([controller = m_controller] { return controller->fetchTrafficLogs(); });
    // Named for what it does, renamed on a language switch (changeEvent).
    auto *refreshAction =
        new IconButton(QStringLiteral("refresh"), appLocalizations().refresh(), this);
    // Kept in a QPointer, so changeEvent() finds null once the button has been deleted.
    m_refreshAction = refreshAction;
    connect(refreshAction, &IconButton::clicked, this, &TrafficDetailPage::refresh);
    m_frame->setActions({refreshAction});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    connect(m_controller, &TrafficDetailController::changed, this, &TrafficDetailPage::render);
    // Shows the controller's initial state, before any changed signal has come.
    render();
}

CommonScaffold *TrafficDetailPage::frame() const {
    return m_frame->scaffold();
}

LoadStateView *TrafficDetailPage::view() const {
    return m_frame->body();
}

bool TrafficDetailPage::isLoading() const {
    return m_controller->state().loading;
}

// The delegate looks up its labels on each paint, so a repaint is enough to translate the cards.
// The button stores its texts and has to be given new ones.
void TrafficDetailPage::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange) {
        m_list->viewport()->update();
        if (m_refreshAction) {
            m_refreshAction->setAccessibleName(appLocalizations().refresh());
            m_refreshAction->setToolTip(appLocalizations().refresh());
        }
    }
    QWidget::changeEvent(event);
}

void TrafficDetailPage::refresh() {
    m_frame->refresh();
}

// Loading wins over an error, and an error over the records. In both of those cases the model
// keeps its earlier records behind the other view.
void TrafficDetailPage::render() {
    const TrafficDetailController::State &state = m_controller->state();
    LoadStateView *view = m_frame->body();
    if (state.loading) {
        view->showLoading();
    } else if (state.error) {
        view->showErrorUnchanged(*state.error);
    } else {
        // Equal records are not set again, which spares the list a needless update after a refresh
        // that brought nothing new.
        if (m_model->records() != state.logs)
            m_model->setRecords(state.logs);
        if (m_model->rowCount() == 0)
            view->showEmpty(appLocalizations().noTrafficRecord());
        else
            view->showContent();
    }
    // Sent on every path, after the view has been switched, so listeners see the new view.
    emit changed();
}

} // namespace tw
