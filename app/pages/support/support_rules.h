#pragma once

// The support pages' rules without a window: ticket words, the panel's times,
// which notices are listed and how their bodies read, the account card's
// usage level and expiry text, the transfer amount, the support card's
// entries and the addresses it opens.

#include "models/panel_records.h"
#include "models/qt_json.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

namespace tw {

struct RemoteConfig;

namespace support {

// A ticket's priority in the customer's language ("Low", "Medium", "High";
// an unknown value keeps the panel's word), and the whole line beside its
// label ("Priority: High").
QString ticketLevelText(std::int64_t level);
QString ticketPriorityText(std::int64_t level);
// The panel's fixed words for a ticket's status (the same in every language).
QString ticketStatusText(std::int64_t status);
inline bool isOpenTicket(const Ticket &ticket) {
    return ticket.status == 0;
}

// Unix seconds as "yyyy-MM-dd HH:mm" local time; `timeError` when no date can
// hold them.
QString panelTime(std::int64_t seconds);
// The same, but 0 or less is `unknownTime` (a message of a conversation).
QString messageTime(std::int64_t seconds);
// Unix seconds as a local "yyyy-MM-dd"; `timeError` when no date can hold them.
QString panelDate(std::int64_t seconds);

// Whether a notice is listed: "show" true or the integer 1. None when "show"
// is of another kind (the whole load fails); a missing "show" is false.
std::optional<bool> noticeShown(const Json &notice);
// The notice's title, "公告" when it has none.
QString noticeTitle(const Json &notice);
QString noticeContent(const Json &notice);
// The image address, empty when there is none.
QString noticeImage(const Json &notice);
// The local date of "created_at", none without an integer there.
std::optional<QString> noticeDate(const Json &notice);
// The body holds an element: "<", a letter, then anything up to a later ">".
bool looksLikeHtml(const QString &content);

// The usage bar: its filled share (0 to 1) and its colour level.
enum class UsageLevel { normal, warning, critical };
double usageShare(std::int64_t used, std::int64_t allowed);
// Above 90 % critical, above 70 % warning, compared as integers.
UsageLevel usageLevel(std::int64_t used, std::int64_t allowed);

// The account card's expiry text and what a tap on it does.
struct Expiry {
    enum class Kind { noPlan, unlimited, expired, active };
    Kind kind = Kind::noPlan;
    QString text;
    // Underlined and tappable.
    bool tappable() const { return kind != Kind::active; }
};
bool hasPlan(const std::optional<SubscribeInfo> &info);
Expiry expiryOf(const std::optional<SubscribeInfo> &info, std::int64_t nowSeconds);

// The transfer dialog's amount: whole yuan, an optional sign and digits,
// blanks ignored. Gives the hundredths to send, or the message to show.
struct Refusal {
    QString message;
};
std::variant<std::int64_t, Refusal> transferAmount(const QString &typed,
                                                   std::int64_t commissionBalance);

// The support card's entries, decided from the cached configuration (none:
// nothing fetched yet).
struct SupportEntries {
    bool trafficDetail = true;
    bool tickets = true;
    bool customerService = false;
    bool website = false;
    bool group = false;
    bool giftCard = false;
};
SupportEntries supportEntries(const std::optional<RemoteConfig> &config);

// The address an entry opens ("website" or "group"), or the failure text.
std::variant<QString, Refusal> linkAddress(const std::optional<RemoteConfig> &config,
                                           const QString &kind);

// What a copied invite code becomes: the configuration's invite link
// followed by the code; none without a configuration.
std::optional<QString> inviteCopyText(const std::optional<RemoteConfig> &config,
                                      const QString &code);

} // namespace support
} // namespace tw
