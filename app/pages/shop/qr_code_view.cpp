#include "pages/shop/qr_code_view.h"

#include "log/common_print.h"
#include "widgets/context.h"
#include "widgets/icons.h"

#include <QPainter>

#include <cmath>

#include <qrencode.h>

namespace tw {

namespace {

const QString kEncodeFailed = QStringLiteral("二维码生成失败");

} // namespace

QrCodeView::QrCodeView(const QString &data, QWidget *parent)
    : QWidget(parent)
    , m_data(data) {
    setFixedSize(kSide, kSide);
    setAccessibleName(QStringLiteral("扫码支付"));
    const QByteArray bytes = data.toUtf8();
    QRcode *code = QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!code) {
        commonPrint().log(QStringLiteral("payment: the QR code could not be made (") +
                          QString::number(bytes.size()) + QStringLiteral(" bytes)"));
        setAccessibleName(kEncodeFailed);
        return;
    }
    m_width = code->width;
    m_dark.resize(size_t(m_width) * size_t(m_width));
    for (size_t i = 0; i < m_dark.size(); ++i)
        m_dark[i] = code->data[i] & 1;
    QRcode_free(code);
    setAccessibleDescription(data);
}

void QrCodeView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const ColorScheme &scheme = colorScheme(this);
    if (!isEncoded()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.errorContainer);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        const QRectF icon(width() / 2.0 - 24, height() / 2.0 - 40, 48, 48);
        paintIcon(painter, icon, u"error_outline", scheme.onErrorContainer, 48);
        painter.setPen(scheme.onErrorContainer);
        painter.drawText(QRectF(8, icon.bottom() + 8, width() - 16, 40),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, kEncodeFailed);
        return;
    }
    painter.fillRect(rect(), Qt::white);
    // The symbol takes the whole box but its quiet zone. Module edges fall on
    // whole pixels (a module is one pixel wider than its neighbour here and
    // there), which keeps them sharp for a camera; whole-pixel modules of one
    // size left a third of the box empty.
    // The symbol's ends are rounded inwards, so no side's quiet zone comes
    // out a fraction of a module short.
    const double unit = double(kSide) / double(m_width + 2 * kQuietZone);
    const double offset = (width() - kSide) / 2.0;
    const double first = std::ceil(offset + kQuietZone * unit);
    const double last = std::floor(offset + kSide - kQuietZone * unit);
    const double drawn = (last - first) / double(m_width);
    const auto edge = [&](int module) { return int(std::lround(first + module * drawn)); };
    for (int y = 0; y < m_width; ++y)
        for (int x = 0; x < m_width; ++x)
            if (m_dark[size_t(y) * size_t(m_width) + size_t(x)])
                painter.fillRect(
                    QRect(QPoint(edge(x), edge(y)), QPoint(edge(x + 1) - 1, edge(y + 1) - 1)),
                    Qt::black);
}

} // namespace tw
