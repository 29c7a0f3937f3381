#pragma once

// The rules of the plan store and the plan detail page, free of widgets so
// that each can be checked on its own: categories, the price a card shows,
// traffic texts, what a description holds, card colours, column counts, the
// price options of a plan, the per-month hint, the reset-traffic offer and
// the discounted prices of an applied coupon. Money is in cents throughout.

#include "models/panel_records.h"
#include "models/panel_shop.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace tw {

// --- the store ----------------------------------------------------------------

// The store's three categories, in the selector's order.
enum class PlanCategory { all = 0, periodic = 1, onetime = 2 };

// At least one of the six period prices is offered (0 counts as offered).
bool isPeriodicPlan(const Plan &plan);
// A one-time or reset price is offered and no period price.
bool isOnetimePlan(const Plan &plan);
// The plans of a category, in catalogue order.
QList<Plan> plansOf(const QList<Plan> &plans, PlanCategory category);

// The price a card's header shows: the first offered price in period order
// (month ... three years, one-time, reset) and the catalogue key of its label.
struct PlanPriceInfo {
    QString price;
    QString labelKey;
    friend bool operator==(const PlanPriceInfo &, const PlanPriceInfo &) = default;
};
std::optional<PlanPriceInfo> planPriceInfo(const Plan &plan);

// "Unlimited" for none or 0, else the gigabytes with " GB".
QString planTrafficText(const std::optional<qint64> &transferEnable);

// One row of a description given as a JSON feature list.
struct PlanFeature {
    QString feature;
    bool supported = false; // only the JSON value true
    friend bool operator==(const PlanFeature &, const PlanFeature &) = default;
};
// The feature rows when the description is a JSON list of objects (an empty
// list gives no rows); none when it is to be shown as HTML.
std::optional<QList<PlanFeature>> planFeatures(const QString &content);

// The style sheet of an HTML description; sizes differ on narrow windows.
QString planHtmlStyleSheet(const QColor &muted, const QColor &primary, const QString &fontFamily,
                           bool narrow);

// The 29 card colours, in order.
const QList<QColor> &planCardColors();
// The colour of the card at `position` in the category shown.
QColor planCardColor(int position);

// A width of 600 logical pixels or less is narrow.
constexpr int kShopNarrowWidth = 600;
inline bool isNarrowWidth(int width) {
    return width <= kShopNarrowWidth;
}
// Store cards per row and detail option cards per row for a width.
inline int planCardColumns(int width) {
    return isNarrowWidth(width) ? 1 : 2;
}
inline int priceOptionColumns(int width) {
    return isNarrowWidth(width) ? 2 : 3;
}

// --- the detail page ----------------------------------------------------------

// One price option of a plan. `type` is the panel's period key and is what
// an order sends.
struct PriceOption {
    enum class Kind { periodic, onetime, reset };
    QString type;
    qint64 price = 0;
    int months = 0;
    Kind kind = Kind::periodic;
    QString labelKey; // catalogue key of the period's label
    friend bool operator==(const PriceOption &, const PriceOption &) = default;
};
// One entry per offered price, periods first, then one-time, then reset.
QList<PriceOption> priceOptions(const Plan &plan);

// "¥" and the price per month with two decimals, "/" and the month label for
// a periodic option; the one-time or reset label otherwise. Always the price
// before any coupon.
QString perMonthText(const PriceOption &option);

// The detail header's line: traffic, devices (or "subject to plan details").
QString planDetailHeaderLine(const Plan &plan);

// Whether the plan's traffic reset is offered to this subscription; eight
// conditions in order, the present time given in Unix seconds.
bool shouldShowResetPackage(const std::optional<SubscribeInfo> &subscription, const Plan &plan,
                            qint64 nowSeconds);

// The option to select: the one selected when it can still be chosen, else
// the first that can (the reset option only while offered); none when no
// option can be chosen.
std::optional<QString> chooseOption(const QList<PriceOption> &options,
                                    const std::optional<QString> &selectedType, bool resetOffered);

// The prices after the applied coupon, each computed once per coupon.
class DiscountMemo {
public:
    const std::optional<Coupon> &coupon() const { return m_coupon; }
    // Applying or removing a coupon forgets every remembered price.
    void setCoupon(const std::optional<Coupon> &coupon);
    qint64 discounted(qint64 price);
    int size() const { return int(m_prices.size()); }

private:
    std::optional<Coupon> m_coupon;
    QHash<qint64, qint64> m_prices;
};

} // namespace tw
