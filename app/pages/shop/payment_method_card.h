#pragma once

// One payment channel on the payment page: its icon (32 by 32; the
// channel's image, else a generic payment icon), its name in bold and, when
// the channel names a fee, the fee line under it. The selected card has a
// primary border, a light primary tint and a check mark. Space or Enter
// picks it, like a click. The icon comes from the app's channel icon cache
// (channel_icon_cache.h); without one the card shows the generic icon.

#include "models/panel_shop.h"

#include <QAbstractButton>
#include <QImage>

namespace tw {

class ChannelIconCache;

class PaymentMethodCard : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kIconSide = 32;

    PaymentMethodCard(const PaymentMethod &method, ChannelIconCache *icons,
                      QWidget *parent = nullptr);

    const PaymentMethod &method() const { return m_method; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // The fee line, empty when the card shows none.
    QString feeText() const { return m_fee; }
    // The channel's own image is shown (not the fallback).
    bool showsOwnIcon() const { return !m_icon.isNull(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setIcon(const QImage &icon);
    void retranslate();

    PaymentMethod m_method;
    QString m_fee;
    QImage m_icon;
    bool m_selected = false;
};

} // namespace tw
