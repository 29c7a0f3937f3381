#pragma once

// The dashboard's rules without a window: the subscription card's figures,
// badge and button, the server selector's group, texts and delay chip, the
// banner fit, the notice choice and the campus-network hosts merge. The
// controls only draw what these answer.

#include "models/ordered_map.h"
#include "models/panel_records.h"
#include "models/panel_remote_config.h"
#include "models/qt_json.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace tw::dashboard {

// ---- Subscription card ----------------------------------------------------

struct CardFigures {
    bool hasData = false;
    qint64 used = 0;
    qint64 total = 0;
    double ratio = 0; // used / total in 0..1, 0 without an allowance
    std::optional<qint64> planId;
    // An expiry instant (expired_at present and not 0: 0 never expires).
    std::optional<QDateTime> expiry;
    qint64 daysLeft = 0;       // whole days to the expiry, truncated toward zero
    bool expiringSoon = false; // 0 <= days left <= 5
    bool expired = false;      // days left < 0
    bool pastExpiry = false;   // now is after the expiry instant
    bool needsReset = false;   // a plan, not past expiry, 80 % or more used
    std::optional<qint64> resetDay;
};

CardFigures cardFigures(const std::optional<SubscribeInfo> &info, const QDateTime &now);

// "a****d.ef" for "ab@cd.ef"; anything without exactly one "@" stays as it is.
QString maskEmail(const QString &email);

// The expiry badge's text: no expiry, expired, or the local date yyyy-MM-dd.
QString expiryText(const CardFigures &figures);
// The badge takes the error colour when expiring soon or without an expiry.
bool expiryBadgeIsError(const CardFigures &figures);

enum class UsageTone { primary, orange, error };
// Over 90 % error, over 70 % orange (exact in integer bytes).
UsageTone usageTone(qint64 used, qint64 total);
QString usageText(qint64 used, qint64 total);

enum class CardAction { none, buyPlan, renewDays, todayExpired, alreadyExpired, buyReset };
CardAction cardAction(const CardFigures &figures);
QString cardActionLabel(CardAction action, const CardFigures &figures);
// The error-container colours: a plan that expires soon or has expired.
bool cardActionIsError(const CardFigures &figures);
// The reset line shows with a reset day, an expiry not soon and not passed.
bool showsResetLine(const CardFigures &figures);

// ---- Server selector ------------------------------------------------------

bool isGlobalName(const QString &name);
// The first GLOBAL name, else the first name; none for no names.
std::optional<QString> shownGroupName(const QList<QString> &names);
// A GLOBAL group resting on DIRECT or REJECT moves to its first other proxy;
// none when it need not or can't.
std::optional<QString> globalReplacement(const QString &selected, const QList<QString> &proxies);

enum class SelectorLine { proxyName, invalidSubscription, clickToUpdateNodes, statusMessage };
SelectorLine selectorLine(bool hasServers, bool subscriptionValid);
QString selectorText(bool hasServers, bool subscriptionValid, const QString &selectedProxy,
                     const std::optional<QString> &statusMessage);

// The chip's text "<n>ms" for a delay above 0, else none (no chip).
std::optional<QString> delayChipText(const std::optional<int> &delay);
QColor delayColor(const std::optional<int> &delay);

// ---- Banners --------------------------------------------------------------

enum class BannerFit { cover, fitWidth, contain, fitHeight };
BannerFit bannerFit(double imageWidth, double imageHeight, double boxWidth, double boxHeight);
// The box a banner fills: window width - 32 by 184.
QSize bannerBox(int windowWidth);
QList<Carousel> validBanners(const QList<Carousel> &items);

// ---- Notices and layout ---------------------------------------------------

struct NoticeChoice {
    QString title; // empty: the catalogue's notice centre title
    QString content;
};
// The first notice shown and tagged for this app; throws JsonReadError on a
// malformed entry ("show" not bool or integer, "tags" not a list, "title"
// or "content" not text).
std::optional<NoticeChoice> pickNotice(const Json &notices);
// A "<", a letter, anything (across lines) and a ">": HTML, else Markdown.
bool looksLikeHtml(const QString &content);
// The notice dialog's bounds in a window of that size.
QSize noticeMaxSize(const QSize &window);
int dashboardSideMargin(int windowWidth);
// Whether a dashboard page that high shows the banners: below 700 px they
// would push the subscription card and the selector under the connect button,
// so they give way first.
bool bannersHaveRoom(int pageHeight);

// ---- Campus-network mode --------------------------------------------------

// What enabling changed in the customer's hosts, so that disabling undoes
// exactly that: the entries it set (domain -> campus address) and the
// customer's entries it replaced (domain -> their address).
struct CampusRecord {
    OrderedMap<QString, QString> added;
    OrderedMap<QString, QString> replaced;

    QString toJson() const;
    static std::optional<CampusRecord> fromJson(const QString &text);
};

struct CampusMerge {
    OrderedMap<QString, QString> hosts;
    CampusRecord record;
    QStringList skipped; // lines that are not "<address> <domain>"
};

// Merges the campus lines over the hosts (a line replaces the entry of its
// domain); `previous` is the record of an earlier enabling still in force.
CampusMerge enableCampus(const OrderedMap<QString, QString> &hosts, const QStringList &lines,
                         const std::optional<CampusRecord> &previous);
// Takes the campus entries out again: an entry goes only while it still
// holds the campus address, and what it replaced comes back. Without a
// record the campus lines decide (entries equal to a line go).
OrderedMap<QString, QString> disableCampus(const OrderedMap<QString, QString> &hosts,
                                           const std::optional<CampusRecord> &record,
                                           const QStringList &lines);

} // namespace tw::dashboard
