/*
 * Turns panel records, proxy names, sizes and hosts maps into the values the dashboard draws or
 * stores. The card's path starts at cardFigures: the expiry, action and reset-line functions read
 * its result, so a button, its label and its colour agree only when all get the same figures. The
 * notice path reads JSON and throws on a wrong type, while the campus path reads its saved record
 * leniently. enableCampus and disableCampus are a pair: the record the first returns is what the
 * second needs to undo it. No dashboard state is kept between calls, so the caller passes in the
 * time and the earlier record.
 */
#include "tabs/dashboard/dashboard_rules.h"

#include "common/bidi_text.h"
#include "common/num_ext.h"
#include "l10n/app_localizations.h"
#include "models/json_error.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace tw::dashboard {

namespace {

constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;

} // namespace

// ---- Subscription card ----------------------------------------------------

CardFigures cardFigures(const std::optional<SubscribeInfo> &info, const QDateTime &now) {
    CardFigures f;
    if (!info)
        return f;
    f.hasData = true;
    f.used = info->u + info->d;
    f.total = info->transferEnable;
    // Without an allowance there is nothing to divide by, so the ratio is 0. Overuse is capped
    // here only: 120 used of 100 gives 1.0, while `used` stays 120.
    f.ratio = f.total <= 0 ? 0.0 : std::clamp(double(f.used) / double(f.total), 0.0, 1.0);
    f.planId = info->plan.id;
    f.resetDay = info->resetDay;
    // The panel's value is in seconds, hence the 1000 below. Missing and 0 both leave `expiry`
    // empty and daysLeft at 0, so daysLeft means something only together with `expiry`.
    if (info->expiredAt && *info->expiredAt != 0) {
        f.expiry = QDateTime::fromMSecsSinceEpoch(*info->expiredAt * 1000);
        const qint64 diff = f.expiry->toMSecsSinceEpoch() - now.toMSecsSinceEpoch();
        // Because of the truncation, 5 days 23 hours ahead gives 5 and is still soon, and 12 hours
        // past gives 0: expiringSoon and pastExpiry are then both true, and `expired` follows only
        // after a full day.
        f.daysLeft = diff / kDayMs; // C++ division truncates toward zero
        f.expiringSoon = f.daysLeft >= 0 && f.daysLeft <= 5;
        f.expired = f.daysLeft < 0;
        f.pastExpiry = now > *f.expiry;
    }
    // used / total >= 0.8, in integers.
    f.needsReset = f.planId && *f.planId != 0 && f.expiry && !f.pastExpiry && f.total > 0 &&
                   f.used * 5 >= f.total * 4;
    return f;
}

QString maskEmail(const QString &email) {
    if (email.isEmpty())
        return email;
    const QStringList parts = email.split(QLatin1Char('@'));
    if (parts.size() != 2)
        return email;
    const QString first = parts[0].left(1);
    const QStringList labels = parts[1].split(QLatin1Char('.'));
    QString mid;
    QString rest;
    if (labels.size() >= 2) {
        if (!labels[0].isEmpty())
            mid = labels[0].right(1);
        rest = QLatin1Char('.') + labels.mid(1).join(QLatin1Char('.'));
    }
    return first + QStringLiteral("****") + mid + rest;
}

QString expiryText(const CardFigures &figures) {
    if (!figures.expiry)
        return appLocalizations().noExpired();
    // Tests pastExpiry and not `expired`, so the text changes at the expiry instant and not a day
    // later.
    if (figures.pastExpiry)
        return appLocalizations().expired();
    // Western digits in every language.
    return QLocale::c().toString(figures.expiry->toLocalTime().date(),
                                 QStringLiteral("yyyy-MM-dd"));
}

bool expiryBadgeIsError(const CardFigures &figures) {
    return !figures.hasData || !figures.expiry || figures.expiringSoon;
}

// The higher limit is tested first, and both are strict: 91 of 100 is error, exactly 90 is orange,
// exactly 70 is still primary.
UsageTone usageTone(qint64 used, qint64 total) {
    if (total <= 0)
        return UsageTone::primary;
    if (used * 10 > total * 9)
        return UsageTone::error;
    if (used * 10 > total * 7)
        return UsageTone::orange;
    return UsageTone::primary;
}

QString usageText(qint64 used, qint64 total) {
    // One figure, read left to right also in Persian.
    return isolatedLeftToRight(formatTraffic(used) + QStringLiteral(" / ") + formatTraffic(total));
}

// The order is the priority. A plan with 3 days left and 85 % used gets the renewal, since
// buyReset is reached only when the expiry is neither soon nor passed. Zero days left covers up to
// a day on either side of the expiry instant.
CardAction cardAction(const CardFigures &f) {
    if (!f.planId || *f.planId == 0)
        return CardAction::buyPlan;
    if (f.expiringSoon)
        return f.daysLeft > 0 ? CardAction::renewDays : CardAction::todayExpired;
    if (f.expired)
        return CardAction::alreadyExpired;
    if (f.needsReset)
        return CardAction::buyReset;
    return CardAction::none;
}

QString cardActionLabel(CardAction action, const CardFigures &f) {
    const AppLocalizations &l = appLocalizations();
    // There is no default, so a compiler can warn when a new CardAction is left out here.
    switch (action) {
    case CardAction::none:
        return {};
    case CardAction::buyPlan:
        return l.buyPlan();
    case CardAction::renewDays:
        // An action that cardAction chose from these same figures has 1 to 5 days here.
        return l.remainingDays(f.daysLeft);
    case CardAction::todayExpired:
        return l.todayExpired();
    case CardAction::alreadyExpired:
        return l.alreadyExpired();
    case CardAction::buyReset:
        return l.buyResetPackage();
    }
    return {};
}

// True for the same figures that make cardAction answer renewDays, todayExpired or alreadyExpired;
// a change to its first branches must be repeated here.
bool cardActionIsError(const CardFigures &f) {
    return f.planId && *f.planId != 0 && (f.expiringSoon || f.expired);
}

bool showsResetLine(const CardFigures &f) {
    // With an expiry, 0 to 5 days count as soon, so the line needs at least 6 whole days left.
    return f.hasData && f.expiry && f.resetDay && !f.expiringSoon && f.daysLeft >= 0;
}

// ---- Server selector ------------------------------------------------------

bool isGlobalName(const QString &name) {
    // The upper-case search makes the match independent of case and position: "my-Global" counts
    // too.
    return name == QStringLiteral("GLOBAL") || name.toUpper().contains(QStringLiteral("GLOBAL"));
}

std::optional<QString> shownGroupName(const QList<QString> &names) {
    if (names.isEmpty())
        return std::nullopt;
    for (const QString &name : names)
        if (isGlobalName(name))
            return name;
    return names.first();
}

// Nothing here checks that the group is a GLOBAL one; that is left to the caller. With "DIRECT"
// selected and the proxies REJECT, DIRECT, A, the answer is A. The names are compared with their
// case.
std::optional<QString> globalReplacement(const QString &selected, const QList<QString> &proxies) {
    if (selected != QStringLiteral("DIRECT") && selected != QStringLiteral("REJECT"))
        return std::nullopt;
    for (const QString &proxy : proxies)
        if (proxy != QStringLiteral("DIRECT") && proxy != QStringLiteral("REJECT"))
            return proxy;
    return std::nullopt;
}

SelectorLine selectorLine(bool hasServers, bool subscriptionValid) {
    if (hasServers)
        return subscriptionValid ? SelectorLine::proxyName : SelectorLine::invalidSubscription;
    return subscriptionValid ? SelectorLine::clickToUpdateNodes : SelectorLine::statusMessage;
}

QString selectorText(bool hasServers, bool subscriptionValid, const QString &selectedProxy,
                     const std::optional<QString> &statusMessage) {
    const AppLocalizations &l = appLocalizations();
    switch (selectorLine(hasServers, subscriptionValid)) {
    case SelectorLine::proxyName:
        return selectedProxy.isEmpty() ? QString::fromUtf8("无") : selectedProxy;
    case SelectorLine::invalidSubscription:
        return l.invalidSubscription();
    case SelectorLine::clickToUpdateNodes:
        return l.clickToUpdateNodes();
    case SelectorLine::statusMessage:
        // A missing and an empty status both fall back to the checking text, so the line is never
        // blank for want of a message.
        return statusMessage && !statusMessage->isEmpty() ? *statusMessage
                                                          : l.checkingSubscription();
    }
    return {};
}

std::optional<QString> delayChipText(const std::optional<int> &delay) {
    if (!delay || *delay <= 0)
        return std::nullopt;
    return QString::number(*delay) + QStringLiteral("ms");
}

QColor delayColor(const std::optional<int> &delay) {
    // Zero and negative delays count as no measurement, as in delayChipText. The limits below are
    // strict: 99 is green, 100 is orange, 200 is red.
    if (!delay || *delay <= 0)
        return QColor::fromRgba(0xFF9E9E9E);
    if (*delay < 100)
        return QColor::fromRgba(0xFF4CAF50);
    if (*delay < 200)
        return QColor::fromRgba(0xFFFF9800);
    return QColor::fromRgba(0xFFF44336);
}

// ---- Banners --------------------------------------------------------------

BannerFit bannerFit(double imageWidth, double imageHeight, double boxWidth, double boxHeight) {
    // Sizes not known yet would divide by zero below, so they take the plain cover.
    if (imageWidth <= 0 || imageHeight <= 0 || boxWidth <= 0 || boxHeight <= 0)
        return BannerFit::cover;
    const double image = imageWidth / imageHeight;
    const double box = boxWidth / boxHeight;
    // The tests run from close to far apart and their order matters. In a box of 736 by 184 (ratio
    // 4), an image ratio of 4.1 covers, 6.5 exceeds 6 and fits the width, 3 is contained since 4
    // <= 4.5, and 2 fits the height since 4 > 3.
    if (std::abs(image - box) < 0.2)
        return BannerFit::cover;
    if (image > 1.5 * box)
        return BannerFit::fitWidth;
    if (box <= 1.5 * image)
        return BannerFit::contain;
    return BannerFit::fitHeight;
}

QSize bannerBox(int windowWidth) {
    // The lower bound of 1 keeps the width positive in a very narrow window, so bannerFit still
    // gets a real ratio.
    return {std::max(1, windowWidth - 32), 184};
}

QList<Carousel> validBanners(const QList<Carousel> &items) {
    QList<Carousel> valid;
    for (const Carousel &item : items)
        if (!item.carouselImages.isEmpty() && !item.carouselAddress.isEmpty())
            valid.append(item);
    return valid;
}

// ---- Notices and layout ---------------------------------------------------

namespace {

[[noreturn]] void malformed(const std::string &what) {
    throw JsonReadError(JsonReadError::Kind::WrongType, what);
}

// A missing key and a null are the same to the caller; any other value that is not text throws.
std::optional<QString> optionalText(const Json &notice, const char *key) {
    const auto it = notice.find(key);
    if (it == notice.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        malformed(std::string("the notice's \"") + key + "\" is not text");
    return jsonString(*it);
}

} // namespace

std::optional<NoticeChoice> pickNotice(const Json &notices) {
    if (!notices.is_array())
        malformed("the notices are not a list");
    // The list is read only up to the first match: a malformed entry before it throws, one after
    // it goes unnoticed. The title and content are checked for the chosen notice alone.
    for (const Json &notice : notices) {
        if (!notice.is_object())
            malformed("a notice is not an object");
        bool shown = false;
        const auto show = notice.find("show");
        if (show != notice.end() && !show->is_null()) {
            if (show->is_boolean())
                shown = show->get<bool>();
            else if (show->is_number_integer())
                shown = show->get<long long>() == 1;
            else
                malformed("the notice's \"show\" is neither a flag nor a whole number");
        }
        bool tagged = false;
        const auto tags = notice.find("tags");
        if (tags != notice.end() && !tags->is_null()) {
            if (!tags->is_array())
                malformed("the notice's \"tags\" is not a list");
            // A tag that is not text is passed over, not an error, and the comparison heeds case.
            for (const Json &tag : *tags)
                if (tag.is_string() && tag.get<std::string>() == "OpenClash")
                    tagged = true;
        }
        if (!shown || !tagged)
            continue;
        NoticeChoice choice;
        choice.title = optionalText(notice, "title").value_or(QString());
        choice.content = optionalText(notice, "content").value_or(QString());
        return choice;
    }
    return std::nullopt;
}

bool looksLikeHtml(const QString &content) {
    // Built once, at the first call. The class [\s\S] is there because a plain dot stops at line
    // breaks, and a tag may span several.
    static const QRegularExpression tag(QStringLiteral("<[a-z][\\s\\S]*>"),
                                        QRegularExpression::CaseInsensitiveOption);
    return tag.match(content).hasMatch();
}

QSize noticeMaxSize(const QSize &window) {
    // The width has a second cap: a window of 1200 by 800 gives 800 by 640, not 960 by 640.
    return {std::min(int(window.width() * 0.8), 800), int(window.height() * 0.8)};
}

int dashboardSideMargin(int windowWidth) {
    return windowWidth < 400 ? 8 : 12;
}

bool bannersHaveRoom(int pageHeight) {
    return pageHeight >= 700;
}

// ---- Campus-network mode --------------------------------------------------

namespace {

Json mapToJson(const OrderedMap<QString, QString> &map) {
    Json j = Json::object();
    for (const auto &[key, value] : map)
        j[toStd(key)] = toStd(value);
    return j;
}

OrderedMap<QString, QString> mapFromJson(const Json &j) {
    OrderedMap<QString, QString> map;
    // Reading is lenient: a value of the wrong type gives an empty map, and an entry that is not
    // text is dropped.
    if (!j.is_object())
        return map;
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.value().is_string())
            map.insert(fromStd(it.key()), jsonString(it.value()));
    return map;
}

// "<address> <domain>" split at single blanks: exactly two non-empty parts.
std::optional<std::pair<QString, QString>> campusLine(const QString &line) {
    // Blanks are not merged, so two in a row or one at the end make a third part and the line is
    // refused.
    const QStringList parts = line.split(QLatin1Char(' '));
    if (parts.size() != 2 || parts[0].isEmpty() || parts[1].isEmpty())
        return std::nullopt;
    return std::pair{parts[0], parts[1]};
}

} // namespace

QString CampusRecord::toJson() const {
    // Each inner pair starts with a text, which makes the JSON library build an object here and
    // not an array.
    return dumpJson(Json{{"added", mapToJson(added)}, {"replaced", mapToJson(replaced)}});
}

std::optional<CampusRecord> CampusRecord::fromJson(const QString &text) {
    const std::optional<Json> j = parseJson(text);
    if (!j || !j->is_object())
        return std::nullopt;
    // A missing key leaves its map empty but still yields a record, and disableCampus then trusts
    // that record and not the lines.
    CampusRecord record;
    if (const auto it = j->find("added"); it != j->end())
        record.added = mapFromJson(*it);
    if (const auto it = j->find("replaced"); it != j->end())
        record.replaced = mapFromJson(*it);
    return record;
}

CampusMerge enableCampus(const OrderedMap<QString, QString> &hosts, const QStringList &lines,
                         const std::optional<CampusRecord> &previous) {
    CampusMerge merge;
    merge.hosts = hosts;
    // Starting from the earlier record keeps entries whose lines have since gone, so disabling can
    // still undo them.
    if (previous)
        merge.record = *previous;
    for (const QString &line : lines) {
        const auto entry = campusLine(line);
        if (!entry) {
            merge.skipped.append(line);
            continue;
        }
        const auto &[address, domain] = *entry;
        const QString *current = merge.hosts.find(domain);
        // An entry an earlier enabling set is ours, not the customer's.
        const bool ours = merge.record.added.contains(domain) && current &&
                          *current == merge.record.added.value(domain);
        // Say the customer has D at X. Line "A D" records X as replaced and sets A; a later "B D"
        // finds A, which is ours, so X stays the recorded original. The value must be copied
        // before the insert below overwrites it.
        if (current && !ours && !merge.record.replaced.contains(domain))
            merge.record.replaced.insert(domain, *current);
        merge.hosts.insert(domain, address);
        merge.record.added.insert(domain, address);
    }
    return merge;
}

OrderedMap<QString, QString> disableCampus(const OrderedMap<QString, QString> &hosts,
                                           const std::optional<CampusRecord> &record,
                                           const QStringList &lines) {
    OrderedMap<QString, QString> next = hosts;
    // With a record the lines are ignored, so a changed list of lines can't affect what is undone.
    if (record) {
        for (const auto &[domain, address] : record->added) {
            const QString *current = next.find(domain);
            if (!current || *current != address)
                continue; // the customer changed it since: theirs now
            // `current` points into `next` and must not be read after this removal; `old` points
            // into the record and stays valid.
            next.remove(domain);
            if (const QString *old = record->replaced.find(domain))
                next.insert(domain, *old);
        }
        return next;
    }
    // With no record there is nothing to bring back, and a customer's own entry equal to a line
    // goes as well.
    for (const QString &line : lines) {
        const auto entry = campusLine(line);
        if (!entry)
            continue;
        const QString *current = next.find(entry->second);
        if (current && *current == entry->first)
            next.remove(entry->second);
    }
    return next;
}

} // namespace tw::dashboard
