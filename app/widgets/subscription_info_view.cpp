/*
 * Shows a subscription's used share as a bar with a line of text beneath. setSubscriptionInfo
 * derives both from the info, and the paint and size methods read what it stored. A total of 0
 * means there is nothing to measure against: the line is hidden, the size hint is empty and
 * nothing is painted.
 */
#include "widgets/subscription_info_view.h"

#include "common/date_ext.h"
#include "l10n/app_localizations.h"
#include "models/traffic.h"
#include "ui_support/color_ext.h"
#include "widgets/context.h"
#include "widgets/start_label.h"

#include <QPainter>

#include <algorithm>

namespace tw {

namespace {
constexpr int kBarHeight = 6;
constexpr int kGapBelowBar = 8;
constexpr int kGapBelowLine = 4;
} // namespace

SubscriptionInfoView::SubscriptionInfoView(const SubscriptionInfo &info, QWidget *parent)
    : QWidget(parent)
    , m_line(new StartLabel(QString(), this)) {
    TextStyle style = textTheme(this).labelMedium;
    m_line->setFont(style.font);
    QPalette palette = m_line->palette();
    palette.setColor(QPalette::WindowText, toLight(colorScheme(this).onSurface));
    m_line->setPalette(palette);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setSubscriptionInfo(info);
}

QString SubscriptionInfoView::usageLine(const SubscriptionInfo &info) {
    if (info.total == 0)
        return {};
    const std::int64_t used = info.upload + info.download;
    // expire counts seconds and the date wants milliseconds; 0 stands for no expiry.
    const QString expiry = info.expire != 0
                               ? tw::show(DateTime::fromMillisSinceEpoch(info.expire * 1000))
                               : appLocalizations().infiniteTime();
    return TrafficValue(used).show() + QStringLiteral(" / ") + TrafficValue(info.total).show() +
           QStringLiteral(" · ") + expiry;
}

void SubscriptionInfoView::setSubscriptionInfo(const SubscriptionInfo &info) {
    m_info = info;
    if (info.total == 0) {
        m_progress = 0;
    } else {
        // Adding as doubles avoids integer overflow. Upload 25 and download 50 of 100 give 0.75;
        // use beyond the total stays at a full bar.
        const double used = double(info.upload) + double(info.download);
        m_progress = std::clamp(used / double(info.total), 0.0, 1.0);
    }
    m_line->setText(usageLine(info));
    m_line->setVisible(info.total != 0);
    setAccessibleName(m_line->text());
    // New text can change the line's height without any resize event, so it is placed here as well
    // as in resizeEvent.
    m_line->setGeometry(0, kBarHeight + kGapBelowBar, width(), m_line->sizeHint().height());
    updateGeometry();
    update();
}

QString SubscriptionInfoView::usageText() const {
    return m_line->text();
}

QSize SubscriptionInfoView::sizeHint() const {
    if (m_info.total == 0)
        return {0, 0};
    return {m_line->sizeHint().width(),
            kBarHeight + kGapBelowBar + m_line->sizeHint().height() + kGapBelowLine};
}

// Zero width lets a layout squeeze the view narrower than its text.
QSize SubscriptionInfoView::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

void SubscriptionInfoView::resizeEvent(QResizeEvent *) {
    m_line->setGeometry(0, kBarHeight + kGapBelowBar, width(), m_line->sizeHint().height());
}

void SubscriptionInfoView::paintEvent(QPaintEvent *) {
    if (m_info.total == 0)
        return;
    QPainter painter(this);
    const ColorScheme &scheme = colorScheme(this);
    const QRectF track(0, 0, width(), kBarHeight);
    painter.fillRect(track, toSoft(scheme.primary));
    QRectF fill = track;
    fill.setWidth(track.width() * m_progress);
    // Right-to-left fills from the right: at 0.25 of a 200 wide track, the fill covers 150 to 200.
    if (layoutDirection() == Qt::RightToLeft)
        fill.moveRight(track.right());
    painter.fillRect(fill, scheme.primary);
}

} // namespace tw
