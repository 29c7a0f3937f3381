/*
 * Derives what the plan pages show and offer from a plan's optional prices, without touching a
 * widget. Two tables of member pointers drive this: one serves the category tests and the card's
 * header price, the other builds the option list that perMonthText and chooseOption read. Both
 * hold the prices in the same order, so the price on a card is also the first option on the detail
 * page. A price counts as offered when its optional holds a value, zero included. Label keys are
 * passed on untranslated, for the caller to look up.
 */
#include "pages/shop/plan_rules.h"

#include "common/bidi_text.h"
#include "common/num_ext.h"
#include "l10n/app_localizations.h"
#include "models/panel_convert.h"
#include "models/qt_json.h"

namespace tw {

namespace {

// The period prices of a catalogue plan with their label keys, in order.
struct PeriodField {
    std::optional<qint64> Plan::*price;
    const char *labelKey;
};

constexpr PeriodField kPeriodFields[] = {
    {&Plan::monthPrice, "month"},       {&Plan::quarterPrice, "quarter"},
    {&Plan::halfYearPrice, "halfYear"}, {&Plan::yearPrice, "year"},
    {&Plan::twoYearPrice, "twoYear"},   {&Plan::threeYearPrice, "threeYear"},
    {&Plan::onetimePrice, "oneTime"},   {&Plan::resetPrice, "resetPrice"},
};
// The leading rows of kPeriodFields that are periods. A new period must go in before the one-time
// row and raise this count, or isPeriodicPlan will miss it.
constexpr int kPeriodicFieldCount = 6;

struct OptionField {
    std::optional<qint64> Plan::*price;
    const char *type;
    // The divisor for the per-month price. It is 0 in the one-time and reset rows, for which
    // perMonthText returns before it divides.
    int months;
    PriceOption::Kind kind;
    const char *labelKey;
};

constexpr OptionField kOptionFields[] = {
    {&Plan::monthPrice, "month_price", 1, PriceOption::Kind::periodic, "month"},
    {&Plan::quarterPrice, "quarter_price", 3, PriceOption::Kind::periodic, "quarter"},
    {&Plan::halfYearPrice, "half_year_price", 6, PriceOption::Kind::periodic, "halfYear"},
    {&Plan::yearPrice, "year_price", 12, PriceOption::Kind::periodic, "year"},
    {&Plan::twoYearPrice, "two_year_price", 24, PriceOption::Kind::periodic, "twoYear"},
    {&Plan::threeYearPrice, "three_year_price", 36, PriceOption::Kind::periodic, "threeYear"},
    {&Plan::onetimePrice, "onetime_price", 0, PriceOption::Kind::onetime, "oneTime"},
    {&Plan::resetPrice, "reset_price", 0, PriceOption::Kind::reset, "resetPrice"},
};

} // namespace

bool isPeriodicPlan(const Plan &plan) {
    for (int i = 0; i < kPeriodicFieldCount; ++i)
        if ((plan.*kPeriodFields[i].price).has_value())
            return true;
    return false;
}

// A plan with both a month price and a one-time price is periodic, so no plan falls in both
// categories. A plan without prices falls in neither and is listed only under PlanCategory::all.
bool isOnetimePlan(const Plan &plan) {
    return (plan.onetimePrice || plan.resetPrice) && !isPeriodicPlan(plan);
}

QList<Plan> plansOf(const QList<Plan> &plans, PlanCategory category) {
    if (category == PlanCategory::all)
        return plans;
    QList<Plan> out;
    for (const Plan &plan : plans)
        if (category == PlanCategory::periodic ? isPeriodicPlan(plan) : isOnetimePlan(plan))
            out.append(plan);
    return out;
}

// The loop stops at the first price set: with no month price, a quarter price of 2700 wins over a
// year price of 9600, whichever is the better deal.
std::optional<PlanPriceInfo> planPriceInfo(const Plan &plan) {
    for (const PeriodField &field : kPeriodFields)
        if (const auto &price = plan.*field.price)
            return PlanPriceInfo{formatPrice(*price), QString::fromLatin1(field.labelKey)};
    return std::nullopt;
}

QString planTrafficText(const std::optional<qint64> &transferEnable) {
    if (!transferEnable || *transferEnable == 0)
        return appLocalizations().unlimited();
    // Isolated as left to right, so that number and unit keep their order inside right-to-left
    // text.
    return isolatedLeftToRight(QString::number(*transferEnable) + QStringLiteral(" GB"));
}

std::optional<QList<PlanFeature>> planFeatures(const QString &content) {
    const std::optional<Json> parsed = parseJson(content);
    if (!parsed || !parsed->is_array())
        return std::nullopt;
    QList<PlanFeature> rows;
    for (const Json &item : *parsed) {
        // One item that is not an object rejects the whole list, along with the rows gathered so
        // far, so a description is never shown half as rows.
        if (!item.is_object())
            return std::nullopt;
        // A null feature gives an empty text but keeps its row. The is_boolean test guards
        // get<bool>, so a support of 1 or "true" reads as not supported.
        const Json &feature = jsonAt(item, "feature");
        const Json &support = jsonAt(item, "support");
        rows.append(PlanFeature{feature.is_null() ? QString() : jsonTextForm(feature),
                                support.is_boolean() && support.get<bool>()});
    }
    return rows;
}

// All four values go in through one arg call, which replaces the markers in a single pass, so a
// "%1" inside a family name is left as it is.
QString planHtmlStyleSheet(const QColor &muted, const QColor &primary, const QString &fontFamily,
                           bool narrow) {
    const QString size = narrow ? QStringLiteral("13px") : QStringLiteral("14px");
    // The family is quoted as a CSS string: a quote or backslash in a family
    // name must not end it early.
    QString family = fontFamily;
    // Backslashes are doubled first. In the other order, the backslash added before a quote would
    // itself be doubled, and the quote would end the string after all.
    family.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    // Qt's renderer does not pass the body's colour and size on to the
    // blocks, so the text elements take them too.
    return QStringLiteral("body { margin: 0; padding: 0; color: %1; font-size: %2; "
                          "font-family: \"%3\"; line-height: 120%; }\n"
                          "p, div, span, ul, ol, li, td { color: %1; font-size: %2; }\n"
                          "p { margin-bottom: 2px; }\n"
                          "ul { margin-left: 6px; margin-top: 2px; margin-bottom: 2px; }\n"
                          "li { margin-bottom: 1px; font-size: %2; }\n"
                          "strong { font-weight: 700; color: %4; }\n"
                          "a { color: %4; text-decoration: underline; }\n")
        .arg(muted.name(QColor::HexRgb), size, family, primary.name(QColor::HexRgb));
}

const QList<QColor> &planCardColors() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<QColor> colors = [] {
        // Shade 700, then shade 600, of indigo, teal, purple, deep orange,
        // blue, green, blue grey, cyan, pink and amber; then nine flat colours.
        const char *const hex[] = {"#303F9F", "#00796B", "#7B1FA2", "#E64A19", "#1976D2", "#388E3C",
                                   "#455A64", "#0097A7", "#C2185B", "#FFA000", "#3949AB", "#00897B",
                                   "#8E24AA", "#F4511E", "#1E88E5", "#43A047", "#546E7A", "#00ACC1",
                                   "#D81B60", "#FFB300", "#2C3E50", "#8E44AD", "#16A085", "#D35400",
                                   "#2980B9", "#27AE60", "#34495E", "#C0392B", "#7F8C8D"};
        QList<QColor> out;
        for (const char *h : hex)
            out.append(QColor(QString::fromLatin1(h)));
        return out;
    }();
    return colors;
}

// Positions wrap around the list: with 29 colours, 29 gives colour 0 and 30 gives colour 1. The
// second modulo covers negative positions, since C++ keeps the sign: -1 % 29 is -1, which becomes
// 28.
QColor planCardColor(int position) {
    const QList<QColor> &colors = planCardColors();
    const int n = int(colors.size());
    return colors[((position % n) + n) % n];
}

QList<PriceOption> priceOptions(const Plan &plan) {
    QList<PriceOption> out;
    for (const OptionField &field : kOptionFields)
        if (const auto &price = plan.*field.price)
            out.append(PriceOption{QString::fromLatin1(field.type), *price, field.months,
                                   field.kind, QString::fromLatin1(field.labelKey)});
    return out;
}

QString perMonthText(const PriceOption &option) {
    const AppLocalizations &l = appLocalizations();
    switch (option.kind) {
    case PriceOption::Kind::onetime:
        return l.oneTime();
    case PriceOption::Kind::reset:
        return l.resetPrice();
    case PriceOption::Kind::periodic:
        break;
    }
    // Cents over months, then over 100: 10000 for 3 months shows 33.33. A periodic option needs
    // months above 0, which each periodic row of kOptionFields provides.
    const double perMonth = double(option.price) / double(option.months) / 100.0;
    return isolatedLeftToRight(QStringLiteral("¥") + QString::number(perMonth, 'f', 2)) + u'/' +
           l.month();
}

QString planDetailHeaderLine(const Plan &plan) {
    const AppLocalizations &l = appLocalizations();
    const QString devices =
        plan.deviceLimit ? QString::number(*plan.deviceLimit) : l.subjectToPackageDescription();
    const QString traffic = isolatedLeftToRight(QString::number(plan.transferEnable.value_or(0)) +
                                                QStringLiteral(" GB"));
    // Only the number is isolated; the translated phrase used when no limit is set keeps its own
    // direction.
    const QString shownDevices = plan.deviceLimit ? isolatedLeftToRight(devices) : devices;
    return l.traffic() + QStringLiteral(": ") + traffic + QStringLiteral("  |  ") + l.device() +
           QStringLiteral(": ") + shownDevices;
}

bool shouldShowResetPackage(const std::optional<SubscribeInfo> &subscription, const Plan &plan,
                            qint64 nowSeconds) {
    if (!subscription)
        return false;
    if (!plan.resetPrice)
        return false;
    if (subscription->plan.id != plan.id)
        return false;
    // A subscription without an end date gets no reset offer.
    if (!subscription->expiredAt)
        return false;
    if (plan.renew != 1)
        return false;
    // The second of expiry itself still passes.
    if (nowSeconds > *subscription->expiredAt)
        return false;
    // Also keeps the division below from having a zero divisor.
    if (subscription->transferEnable <= 0)
        return false;
    // Upload and download count together, as doubles so that the ratio keeps its fraction: 30 up
    // and 50 down of 100 gives 0.8, which is just enough.
    const double used = double(subscription->u) + double(subscription->d);
    return used / double(subscription->transferEnable) >= 0.8;
}

// If "reset_price" is selected but no longer offered, the choice falls back to the first other
// option, such as "month_price". With the reset option alone and not offered, the result is
// nullopt.
std::optional<QString> chooseOption(const QList<PriceOption> &options,
                                    const std::optional<QString> &selectedType, bool resetOffered) {
    const auto choosable = [resetOffered](const PriceOption &o) {
        return o.kind != PriceOption::Kind::reset || resetOffered;
    };
    if (selectedType)
        for (const PriceOption &o : options)
            if (o.type == *selectedType && choosable(o))
                return o.type;
    for (const PriceOption &o : options)
        if (choosable(o))
            return o.type;
    return std::nullopt;
}

// Remembered prices are keyed by the full price alone, not by coupon, so they must go whenever the
// coupon changes, or discounted would return the old coupon's results.
void DiscountMemo::setCoupon(const std::optional<Coupon> &coupon) {
    m_coupon = coupon;
    m_prices.clear();
}

// Without a coupon the price comes back unchanged and is not stored, so size() counts only prices
// worked out with the present coupon.
qint64 DiscountMemo::discounted(qint64 price) {
    if (!m_coupon)
        return price;
    const auto found = m_prices.constFind(price);
    if (found != m_prices.constEnd())
        return *found;
    const qint64 value = m_coupon->calculateDiscountedPrice(price);
    m_prices.insert(price, value);
    return value;
}

} // namespace tw
