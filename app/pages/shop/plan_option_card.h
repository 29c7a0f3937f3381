#pragma once

// One price option of the plan detail page, painted: the period's label
// (with a check mark when selected), on the reset option a caption and its
// checking spinner, then the price (the discounted one over the struck-through
// full price when a coupon changes it) and the per-month hint.

#include "widgets/painted_button.h"

namespace tw {

class BusySpinner;

class PlanOptionCard : public PaintedButton {
    Q_OBJECT
public:
    struct Face {
        QString type;
        QString label;
        QString price;
        // The price after the coupon; empty when the coupon leaves it as it is.
        QString discounted;
        QString perMonth;
        bool selected = false;
        bool reset = false;
        bool loading = false; // reset option: eligibility not known yet
    };

    explicit PlanOptionCard(QWidget *parent = nullptr);
    void setFace(const Face &face);
    const Face &face() const { return m_face; }

    // The reset option's fixed captions and checking text, the same in every language.
    static QString checkingCaption() { return QStringLiteral("检查资格中..."); }
    static QString resetCaption() { return QStringLiteral("重置流量"); }
    static QString verifyingText() { return QStringLiteral("验证中..."); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Face m_face;
    BusySpinner *m_spinner;
};

} // namespace tw
