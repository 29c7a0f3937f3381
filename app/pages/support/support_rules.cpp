/*
 * Turns raw panel values into what the support pages show, with functions that keep no results
 * between calls. Ticket numbers and Unix seconds become words, notices are read out of JSON key by
 * key, usage and expiry are graded, and a typed amount becomes hundredths. Failure is part of the
 * return value: an empty optional, a Refusal carrying the text to show, or a fallback word.
 * Localized wording is read at the moment of the call, so a returned text does not follow a later
 * change of language.
 */
#include "pages/support/support_rules.h"

#include "common/date_ext.h"
#include "common/num_ext.h"
#include "l10n/app_localizations.h"
#include "models/panel_remote_config.h"

#include <QRegularExpression>

#include <limits>

namespace tw::support {

namespace {

const QString kTimePattern = QStringLiteral("yyyy-MM-dd HH:mm");
const QString kDatePattern = QStringLiteral("yyyy-MM-dd");

// The value of a notice key when it is a text; none otherwise.
std::optional<QString> textAt(const Json &notice, const char *key) {
    if (!notice.is_object())
        return std::nullopt;
    const auto it = notice.find(key);
    if (it == notice.end() || !it->is_string())
        return std::nullopt;
    return jsonString(*it);
}

} // namespace

QString ticketLevelText(std::int64_t level) {
    const AppLocalizations &l = appLocalizations();
    switch (level) {
    case 0:
        return l.low();
    case 1:
        return l.medium();
    case 2:
        return l.high();
    default:
        return QStringLiteral("未知");
    }
}

QString ticketPriorityText(std::int64_t level) {
    // Chinese and Japanese set no blank after a colon; the other languages do.
    const QString language = currentLocaleName().section(QLatin1Char('_'), 0, 0);
    // The locale name is cut at its first underscore, so "zh_CN" is compared as "zh"; a name
    // without an underscore is compared whole.
    const bool blank = language != QLatin1String("zh") && language != QLatin1String("ja");
    return appLocalizations().priority() + QStringLiteral(":") +
           (blank ? QStringLiteral(" ") : QString()) + ticketLevelText(level);
}

QString ticketStatusText(std::int64_t status) {
    switch (status) {
    case 0:
        return QStringLiteral("待处理");
    case 1:
        return QStringLiteral("已关闭");
    case 2:
        return QStringLiteral("已处理");
    default:
        return QStringLiteral("未知");
    }
}

QString panelTime(std::int64_t seconds) {
    return formatLocalTime(seconds, kTimePattern).value_or(appLocalizations().timeError());
}

QString messageTime(std::int64_t seconds) {
    // Caught before formatting, because 0 is a valid Unix time and would otherwise read as a date
    // around the start of 1970.
    if (seconds <= 0)
        return appLocalizations().unknownTime();
    return panelTime(seconds);
}

QString panelDate(std::int64_t seconds) {
    return formatLocalTime(seconds, kDatePattern).value_or(appLocalizations().timeError());
}

std::optional<bool> noticeShown(const Json &notice) {
    if (!notice.is_object())
        return std::nullopt;
    const auto it = notice.find("show");
    if (it == notice.end())
        return false;
    if (it->is_boolean())
        return it->get<bool>();
    // Integers other than 1, such as 0 or 2, give false rather than none. A text "1" or a
    // fractional 1.0 matches no branch and ends as none.
    if (it->is_number_integer())
        return it->get<std::int64_t>() == 1;
    if (it->is_number_unsigned())
        return it->get<std::uint64_t>() == 1;
    return std::nullopt;
}

QString noticeTitle(const Json &notice) {
    return textAt(notice, "title").value_or(QStringLiteral("公告"));
}

QString noticeContent(const Json &notice) {
    return textAt(notice, "content").value_or(QString());
}

QString noticeImage(const Json &notice) {
    return textAt(notice, "img_url").value_or(QString());
}

std::optional<QString> noticeDate(const Json &notice) {
    if (!notice.is_object())
        return std::nullopt;
    const auto it = notice.find("created_at");
    if (it == notice.end() || !it->is_number_integer())
        return std::nullopt;
    // An unsigned value above the signed range still counts as an integer in JSON, but read as
    // signed it would turn negative and give a wrong date, so it gets the error text instead.
    if (it->is_number_unsigned() &&
        it->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        return appLocalizations().timeError();
    return panelDate(it->get<std::int64_t>());
}

bool looksLikeHtml(const QString &content) {
    // The class [\s\S] also matches line breaks, so the closing ">" may stand on a later line.
    // "<b>" matches, and so does "x <y and z>"; "a < b > c" does not, since a blank follows the
    // "<".
    static const QRegularExpression element(QStringLiteral("<[a-z][\\s\\S]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    return element.match(content).hasMatch();
}

double usageShare(std::int64_t used, std::int64_t allowed) {
    // Keeps the division below from ever seeing a zero allowance. Past both tests the result lies
    // strictly between 0 and 1: 50 of 200 gives 0.25.
    if (allowed < 1 || used <= 0)
        return 0;
    if (used >= allowed)
        return 1;
    return double(used) / double(allowed);
}

UsageLevel usageLevel(std::int64_t used, std::int64_t allowed) {
    if (allowed < 1)
        return UsageLevel::normal;
    // The share is clamped to 1, so a larger use counts as the whole allowance.
    const __int128 share = used >= allowed ? allowed : (used < 0 ? 0 : used);
    // The products are formed in 128 bits, so the factors cannot overflow. With 100 allowed, 91
    // used gives 910 > 900 and is critical; 90 gives 900, not above 900 but above 700, so a
    // warning; 70 is still normal.
    if (share * 10 > __int128(allowed) * 9)
        return UsageLevel::critical;
    if (share * 10 > __int128(allowed) * 7)
        return UsageLevel::warning;
    return UsageLevel::normal;
}

bool hasPlan(const std::optional<SubscribeInfo> &info) {
    // A record whose plan id is 0 counts as having no plan, just like a missing record.
    return info && info->plan.id != 0;
}

Expiry expiryOf(const std::optional<SubscribeInfo> &info, std::int64_t nowSeconds) {
    const AppLocalizations &l = appLocalizations();
    if (!hasPlan(info))
        return {Expiry::Kind::noPlan, l.PleasebuyPlan()};
    // hasPlan() was true, so info holds a value from here on and may be dereferenced.
    if (!info->expiredAt)
        return {Expiry::Kind::unlimited, l.noExpired()};
    // The second of expiry itself is still active: with expiredAt 1000, a now of 1000 is active
    // and 1001 is expired.
    if (nowSeconds > *info->expiredAt)
        return {Expiry::Kind::expired, l.expired() + QStringLiteral("!")};
    return {Expiry::Kind::active, panelDate(*info->expiredAt)};
}

// Cleans the text first, then checks its form, its size and last the balance. " +0 012" becomes
// "+0012", then "12", and gives 1200, accepted when commissionBalance is at least 1200.
std::variant<std::int64_t, Refusal> transferAmount(const QString &typed,
                                                   std::int64_t commissionBalance) {
    const AppLocalizations &l = appLocalizations();
    QString text = typed;
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    if (!whole.match(text).hasMatch())
        return Refusal{l.pleaseInputAmount()};
    const bool negative = text.startsWith(QLatin1Char('-'));
    QString digits = text;
    if (digits.startsWith(QLatin1Char('+')) || negative)
        digits.remove(0, 1);
    // Done before the digits are counted, so padding alone cannot make an amount too long. One
    // digit is kept: "000" ends as "0" and is refused below for being less than 1.
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    // A sign of minus is never a whole amount of 1 or more (also "-0").
    if (negative)
        return Refusal{l.pleaseInputAmount()};
    // Too many digits for any amount: larger than every balance.
    if (digits.size() > 18)
        return Refusal{l.amountMoreThanBalance()};
    // At most 18 digits remain, which fit in 64 bits, so the conversion cannot overflow.
    const std::int64_t yuan = digits.toLongLong();
    if (yuan < 1)
        return Refusal{l.pleaseInputAmount()};
    // Tested before the multiplication, since an 18-digit amount fits by itself but not always
    // times 100.
    if (yuan > std::numeric_limits<std::int64_t>::max() / 100)
        return Refusal{l.amountMoreThanBalance()};
    const std::int64_t hundredths = yuan * 100;
    if (hundredths > commissionBalance)
        return Refusal{l.amountMoreThanBalance()};
    return hundredths;
}

SupportEntries supportEntries(const std::optional<RemoteConfig> &config) {
    SupportEntries entries;
    // Without a configuration the struct's defaults stand: traffic detail and tickets on, the
    // other entries off. With one, each of them is overwritten.
    if (!config)
        return entries;
    entries.trafficDetail = config->trafficDetails != 0;
    entries.tickets = config->onlineTicket != 0;
    entries.customerService = !config->crisp.isEmpty();
    entries.website = !config->hostSource.isEmpty();
    entries.group = !config->customer.isEmpty();
    entries.giftCard = config->exchange != 0;
    return entries;
}

std::variant<QString, Refusal> linkAddress(const std::optional<RemoteConfig> &config,
                                           const QString &kind) {
    // Comes before the kind is looked at, so an unknown kind also gets this message while there is
    // no configuration.
    if (!config)
        return Refusal{QStringLiteral("无法获取配置信息")};
    if (kind == QLatin1String("website")) {
        if (config->hostSource.isEmpty())
            return Refusal{QStringLiteral("无法获取官方网站地址")};
        return config->hostSource;
    }
    if (kind == QLatin1String("group")) {
        if (config->customer.isEmpty())
            return Refusal{QStringLiteral("无法获取群组地址")};
        return config->customer;
    }
    return Refusal{QStringLiteral("未知的链接类型")};
}

std::optional<QString> inviteCopyText(const std::optional<RemoteConfig> &config,
                                      const QString &code) {
    if (!config)
        return std::nullopt;
    // Nothing is put between the two, so the configured link has to end exactly where the code
    // begins.
    return config->inviteLink + code;
}

} // namespace tw::support
