/*
 * Turns a card type, a stored delay or a tap into plain values, keeping no state of its own. The
 * delay rules sit in delayLook(), which the accessible name reuses so that spoken and painted text
 * agree. A choice goes through the ProxySelection passed in.
 */
#include "tabs/proxies/proxy_card_look.h"

#include "controller/proxy_selection.h"
#include "providers/app_store.h"
#include "providers/state_families.h"
#include "ui_support/measure.h"

namespace tw {

double getItemHeight(ProxyCardType type, double m, double s, double l) {
    // With m 20, s 16 and l 14 the base is 84: expand gives 104, min drops one body-medium line
    // for 64.
    const double base = 2 * m + 16 + s + 8 + 4;
    switch (type) {
    case ProxyCardType::expand:
        return base + l + 6;
    case ProxyCardType::shrink:
        return base;
    case ProxyCardType::min:
        return base - m;
    }
    return base;
}

double getItemHeight(ProxyCardType type, const Measure &measure) {
    return getItemHeight(type, measure.bodyMediumHeight(), measure.bodySmallHeight(),
                         measure.labelSmallHeight());
}

DelayLook delayLook(std::optional<int> delay) {
    if (!delay)
        return {DelayLook::Kind::bolt, {}, std::nullopt, true};
    // Zero marks a running test, so it must be caught before the number is formatted; the box
    // refuses a second test meanwhile.
    if (*delay == 0)
        return {DelayLook::Kind::spinner, {}, std::nullopt, false};
    if (*delay < 0)
        return {DelayLook::Kind::text, QStringLiteral("Timeout"),
                QColor::fromRgba(kDelayTimeoutColor), true};
    // 599 is still good, 600 already slow.
    const QColor color = QColor::fromRgba(*delay < 600 ? kDelayGoodColor : kDelaySlowColor);
    return {DelayLook::Kind::text, QStringLiteral("%1 ms").arg(*delay), color, true};
}

bool isComputedSelected(GroupType type) {
    return type == GroupType::URLTest || type == GroupType::Fallback;
}

ChooseOutcome chooseProxy(AppStore &store, ProxySelection &controller, const QString &groupName,
                          GroupType groupType, const QString &proxyName) {
    if (groupType != GroupType::Selector && !isComputedSelected(groupType))
        return ChooseOutcome::notSelectable;
    QString chosen = proxyName;
    if (isComputedSelected(groupType)) {
        // With A stored, tapping A sends an empty name and tapping B sends B; a Selector group
        // skips this and keeps the tapped name.
        const std::optional<QString> stored = store.families().getProxyName(groupName)->get();
        if (stored == proxyName)
            chosen.clear();
    }
    controller.updateCurrentSelectedMap(groupName, chosen);
    controller.changeProxyDebounce(groupName, chosen);
    return ChooseOutcome::chosen;
}

QString proxyCardAccessibleName(const QString &name, std::optional<int> delay) {
    const DelayLook look = delayLook(delay);
    if (look.text.isEmpty())
        return name;
    return name + QStringLiteral(", ") + look.text;
}

} // namespace tw
