#include "pages/shop/payment_method_card.h"

#include "common/error_text.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "pages/shop/payment_rules.h"
#include "system/request.h"
#include "widgets/context.h"
#include "widgets/icons.h"

#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>

#include <QCoro/QCoroTask>

namespace tw {

// The icons of the channels, by address: a null image for one that failed.
struct ChannelIcons {
    static QHash<QString, QImage> &done() {
        static QHash<QString, QImage> images;
        return images;
    }
    static QHash<QString, QList<QPointer<PaymentMethodCard>>> &waiting() {
        static QHash<QString, QList<QPointer<PaymentMethodCard>>> cards;
        return cards;
    }

    static void ask(const QString &address, PaymentMethodCard *card) {
        if (const auto it = done().constFind(address); it != done().constEnd()) {
            card->setIcon(*it);
            return;
        }
        const QUrl url(address, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || (scheme != u"http" && scheme != u"https")) {
            done().insert(address, QImage());
            return;
        }
        const bool started = waiting().contains(address);
        waiting()[address].append(card);
        if (started)
            return;
        spawnLogged(fetch(address, url), QStringLiteral("a payment method icon"));
    }

    [[nodiscard]] static QCoro::Task<void> fetch(QString address, QUrl url) {
        QImage image;
        try {
            QCoro::Task<HttpResponse> getting = request().getFileResponseForUrl(url);
            const HttpResponse response = co_await getting;
            if (response.statusCode != 200)
                commonPrint().log(QStringLiteral("payment: a channel icon answered ") +
                                  QString::number(response.statusCode));
            else if (response.body.size() > kMaxBytes)
                commonPrint().log(
                    QStringLiteral("payment: a channel icon over 256 KiB is not shown"));
            else if (!image.loadFromData(response.body))
                commonPrint().log(QStringLiteral("payment: a channel icon could not be read"));
        } catch (...) {
            commonPrint().log(QStringLiteral("payment: a channel icon could not be fetched: ") +
                              describeError(std::current_exception()));
        }
        if (!image.isNull())
            image = image.scaled(2 * PaymentMethodCard::kIconSide, 2 * PaymentMethodCard::kIconSide,
                                 Qt::KeepAspectRatio, Qt::SmoothTransformation);
        done().insert(address, image);
        const QList<QPointer<PaymentMethodCard>> cards = waiting().take(address);
        for (const QPointer<PaymentMethodCard> &card : cards)
            if (card)
                card->setIcon(image);
    }

    static constexpr qint64 kMaxBytes = PaymentMethodCard::kMaxIconBytes;
};

PaymentMethodCard::PaymentMethodCard(const PaymentMethod &method, QWidget *parent)
    : QAbstractButton(parent)
    , m_method(method) {
    setFocusPolicy(Qt::StrongFocus);
    setCheckable(false);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    retranslate();
    if (m_method.icon && !m_method.icon->isEmpty())
        ChannelIcons::ask(*m_method.icon, this);
}

void PaymentMethodCard::retranslate() {
    m_fee = payment::hasFeeLine(m_method) ? payment::feeLine(m_method) : QString();
    setAccessibleName(m_method.name);
    setAccessibleDescription(m_fee);
    updateGeometry();
    update();
}

void PaymentMethodCard::setSelected(bool selected) {
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void PaymentMethodCard::setIcon(const QImage &icon) {
    m_icon = icon;
    update();
}

QSize PaymentMethodCard::sizeHint() const {
    return {280, m_fee.isEmpty() ? 64 : 72};
}

QSize PaymentMethodCard::minimumSizeHint() const {
    return {160, sizeHint().height()};
}

void PaymentMethodCard::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void PaymentMethodCard::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QAbstractButton::changeEvent(event);
}

void PaymentMethodCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = colorScheme(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor tint = scheme.primary;
    tint.setAlphaF(m_selected ? 0.08 : (underMouse() ? 0.04 : 0.0));
    painter.setBrush(tint);
    painter.setPen(m_selected ? QPen(scheme.primary, 2) : QPen(scheme.outlineVariant, 1));
    painter.drawRoundedRect(box, 12, 12);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(scheme.primary, 2, Qt::DotLine));
        painter.drawRoundedRect(box.adjusted(3, 3, -3, -3), 9, 9);
    }

    const int pad = 16;
    const QRectF icon(rtl ? width() - pad - kIconSide : pad, (height() - kIconSide) / 2.0,
                      kIconSide, kIconSide);
    if (!m_icon.isNull()) {
        QSizeF drawn = QSizeF(m_icon.size()).scaled(icon.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), drawn);
        target.moveCenter(icon.center());
        painter.drawImage(target, m_icon);
    } else {
        paintIcon(painter, icon, u"payment", scheme.primary, kIconSide);
    }
    const double check = m_selected ? 24 + 12 : 0;
    const double textStart = pad + kIconSide + 12;
    const double textWidth = width() - textStart - pad - check;
    QRectF text(rtl ? pad + check : textStart, 0, textWidth, height());
    // The painter mirrors the alignment itself in right-to-left layouts.
    const Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    QFont nameFont = font();
    nameFont.setBold(true);
    const QFontMetricsF nameMetrics(nameFont);
    const QString name = nameMetrics.elidedText(m_method.name, Qt::ElideRight, textWidth);
    if (m_fee.isEmpty()) {
        painter.setFont(nameFont);
        painter.setPen(scheme.onSurface);
        painter.drawText(text, align, name);
    } else {
        QFont small = font();
        small.setPixelSize(qMax(10, font().pixelSize() > 0 ? font().pixelSize() - 2 : 12));
        const QFontMetricsF smallMetrics(small);
        const double total = nameMetrics.height() + 2 + smallMetrics.height();
        const double top = (height() - total) / 2;
        painter.setFont(nameFont);
        painter.setPen(scheme.onSurface);
        painter.drawText(QRectF(text.left(), top, textWidth, nameMetrics.height()), align, name);
        painter.setFont(small);
        painter.setPen(scheme.onSurfaceVariant);
        painter.drawText(
            QRectF(text.left(), top + nameMetrics.height() + 2, textWidth, smallMetrics.height()),
            align, smallMetrics.elidedText(m_fee, Qt::ElideRight, textWidth));
    }
    if (m_selected) {
        const QRectF mark(rtl ? pad : width() - pad - 24, (height() - 24) / 2.0, 24, 24);
        paintIcon(painter, mark, u"check_circle", scheme.primary, 24);
    }
}

} // namespace tw
