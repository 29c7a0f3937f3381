/*
 * Groups values taken from the app's state into records that compare as a whole, so a watcher
 * needs one equality test instead of one per value. Each record pairs its members with keys in
 * fields(), the table the record code works from. VM2 does the same job for two values that have
 * no record of their own: its equality, hash and text go member by member through deepEquals,
 * JsonCodec and viewTypeName. In the last two records a random id or a handle's identity keeps
 * apart things whose content is alike.
 */
#pragma once

// View-state records: small values that derived states compute from AppState
// and Config. A watcher acts only when one changes by value, so each compares
// field by field (lists in order, maps by entries, handles by identity).

#include "models/app_state.h"
#include "models/clash_config.h"
#include "models/profile.h"

#include <chrono>
#include <functional>
#include <memory>
#include <typeinfo>

namespace tw {

struct StartButtonSelectorState {
    bool isInit = false;
    bool hasProfile = false;
    TW_RECORD(StartButtonSelectorState)
    static auto fields() {
        // Each entry ties a key to a member. A member added to the struct needs an entry here too,
        // or the code that works field by field passes it over.
        return std::tuple{field("isInit", &StartButtonSelectorState::isInit),
                          field("hasProfile", &StartButtonSelectorState::hasProfile)};
    }
};

// Lists compare in order, so moving a profile changes this state even when the same profiles
// remain.
struct ProfilesSelectorState {
    QList<Profile> profiles;
    // None and an empty text are different values here. Nothing in the record ties the id to the
    // list, so a reader must allow for an id that matches no profile.
    std::optional<QString> currentProfileId;
    int columns = 0;
    TW_RECORD(ProfilesSelectorState)
    static auto fields() {
        return std::tuple{field("profiles", &ProfilesSelectorState::profiles),
                          field("currentProfileId", &ProfilesSelectorState::currentProfileId),
                          field("columns", &ProfilesSelectorState::columns)};
    }
};

// The widest of these records: a change to one of its ten members, down to a single group or a
// single selectedMap entry, makes the whole value unequal. Adding a member that changes often
// would wake its watchers just as often.
struct TrayState {
    Mode mode = Mode::rule;
    int port = 0;
    bool autoLaunch = false;
    bool systemProxy = false;
    bool tunEnable = false;
    bool isStart = false;
    std::optional<QString> locale;
    std::optional<Brightness> brightness;
    QList<Group> groups;
    OrderedMap<QString, QString> selectedMap;
    TW_RECORD(TrayState)
    static auto fields() {
        return std::tuple{field("mode", &TrayState::mode),
                          field("port", &TrayState::port),
                          field("autoLaunch", &TrayState::autoLaunch),
                          field("systemProxy", &TrayState::systemProxy),
                          field("tunEnable", &TrayState::tunEnable),
                          field("isStart", &TrayState::isStart),
                          field("locale", &TrayState::locale),
                          field("brightness", &TrayState::brightness),
                          field("groups", &TrayState::groups),
                          field("selectedMap", &TrayState::selectedMap)};
    }
};

struct HomeState {
    PageLabel pageLabel = PageLabel::dashboard;
    QList<NavigationItem> navigationItems;
    ViewMode viewMode = ViewMode::mobile;
    // Held beside the pages so that a change of language alone makes the state unequal, even when
    // the label, items and view mode stay the same.
    std::optional<QString> locale;
    TW_RECORD(HomeState)
    static auto fields() {
        return std::tuple{field("pageLabel", &HomeState::pageLabel),
                          field("navigationItems", &HomeState::navigationItems),
                          field("viewMode", &HomeState::viewMode),
                          field("locale", &HomeState::locale)};
    }
};

struct ProxiesSelectorState {
    QList<QString> groupNames;
    std::optional<QString> currentGroupName;
    TW_RECORD(ProxiesSelectorState)
    static auto fields() {
        return std::tuple{field("groupNames", &ProxiesSelectorState::groupNames),
                          field("currentGroupName", &ProxiesSelectorState::currentGroupName)};
    }
};

// Holds the names alone, so a change inside a group that leaves its name and place as they were
// does not alter this state. GroupsState carries the whole groups for watchers that need such
// changes.
struct GroupNamesState {
    QList<QString> groupNames;
    TW_RECORD(GroupNamesState)
    static auto fields() { return std::tuple{field("groupNames", &GroupNamesState::groupNames)}; }
};

struct GroupsState {
    QList<Group> value;
    TW_RECORD(GroupsState)
    static auto fields() { return std::tuple{field("value", &GroupsState::value)}; }
};

struct NavigationItemsState {
    QList<NavigationItem> value;
    TW_RECORD(NavigationItemsState)
    static auto fields() { return std::tuple{field("value", &NavigationItemsState::value)}; }
};

struct ProxyGroupSelectorState {
    std::optional<QString> testUrl;
    ProxiesSortType proxiesSortType = ProxiesSortType::none;
    ProxyCardType proxyCardType = ProxyCardType::expand;
    // Compared as a plain number: a new sortNum makes the state unequal even when the proxies and
    // the sort type are unchanged.
    int sortNum = 0;
    GroupType groupType = GroupType::Selector;
    QList<Proxy> proxies;
    int columns = 0;
    TW_RECORD(ProxyGroupSelectorState)
    static auto fields() {
        return std::tuple{field("testUrl", &ProxyGroupSelectorState::testUrl),
                          field("proxiesSortType", &ProxyGroupSelectorState::proxiesSortType),
                          field("proxyCardType", &ProxyGroupSelectorState::proxyCardType),
                          field("sortNum", &ProxyGroupSelectorState::sortNum),
                          field("groupType", &ProxyGroupSelectorState::groupType),
                          field("proxies", &ProxyGroupSelectorState::proxies),
                          field("columns", &ProxyGroupSelectorState::columns)};
    }
};

struct MoreToolsSelectorState {
    QList<NavigationItem> navigationItems;
    TW_RECORD(MoreToolsSelectorState)
    static auto fields() {
        return std::tuple{field("navigationItems", &MoreToolsSelectorState::navigationItems)};
    }
};

struct ProxyState {
    bool isStart = false;
    bool systemProxy = false;
    // Order counts in the comparison: the same two domains listed the other way round make a
    // different state.
    QList<QString> bassDomain; // the bypass list
    int port = 0;
    TW_RECORD(ProxyState)
    static auto fields() {
        return std::tuple{
            field("isStart", &ProxyState::isStart), field("systemProxy", &ProxyState::systemProxy),
            field("bassDomain", &ProxyState::bassDomain), field("port", &ProxyState::port)};
    }
};

// The flag sits beside the whole configuration, so a watcher sees a change to either one through a
// single comparison.
struct ClashConfigState {
    bool overrideDns = false;
    ClashConfig clashConfig;
    TW_RECORD(ClashConfigState)
    static auto fields() {
        return std::tuple{field("overrideDns", &ClashConfigState::overrideDns),
                          field("clashConfig", &ClashConfigState::clashConfig)};
    }
};

struct ProxyCardState {
    QString proxyName;
    // None is distinct from an empty text, so going from one to the other counts as a change.
    std::optional<QString> testUrl;
    TW_RECORD(ProxyCardState)
    static auto fields() {
        return std::tuple{field("proxyName", &ProxyCardState::proxyName),
                          field("testUrl", &ProxyCardState::testUrl)};
    }
};

// ---- VM2: a pair watched as one key ---------------------------------------

// The name a type shows in VM2's text form: its name in this code ("bool",
// "QString", "QList<QString>", "std::optional<qint64>").
template <class T> QString viewTypeName();

namespace detail {
// The general case, for types that are not one of the containers specialised below. Those call
// viewTypeName for their element, so names nest to any depth: a QList of std::optional<int> gives
// "QList<std::optional<int>>". The declaration of viewTypeName above is what lets them call it
// before its definition.
template <class T> struct ViewTypeName {
    static QString get() {
        // The first matching branch gives the name. The eight-byte test covers both long and long
        // long where both have that size, so they share "qint64". A type that no branch knows
        // falls back to typeid, whose text depends on the compiler and is fit for reading only,
        // not for storing or comparing.
        if constexpr (std::is_same_v<T, bool>)
            return QStringLiteral("bool");
        else if constexpr (std::is_same_v<T, int>)
            return QStringLiteral("int");
        else if constexpr (std::is_integral_v<T> && sizeof(T) == 8 && std::is_signed_v<T>)
            return QStringLiteral("qint64");
        else if constexpr (std::is_same_v<T, double>)
            return QStringLiteral("double");
        else if constexpr (std::is_same_v<T, QString>)
            return QStringLiteral("QString");
        else if constexpr (std::is_same_v<T, Json>)
            return QStringLiteral("Json");
        else if constexpr (AppEnum<T>)
            return QString::fromLatin1(EnumTraits<T>::typeName.data(),
                                       qsizetype(EnumTraits<T>::typeName.size()));
        else if constexpr (Record<T>)
            return QString::fromLatin1(T::typeName.data(), qsizetype(T::typeName.size()));
        else
            return QString::fromLatin1(typeid(T).name());
    }
};
template <class T> struct ViewTypeName<std::optional<T>> {
    static QString get() { return QStringLiteral("std::optional<") + viewTypeName<T>() + u'>'; }
};
template <class T> struct ViewTypeName<QList<T>> {
    static QString get() { return QStringLiteral("QList<") + viewTypeName<T>() + u'>'; }
};
// Matches maps keyed by QString only; a map with another key type takes the general case above.
template <class V> struct ViewTypeName<OrderedMap<QString, V>> {
    static QString get() {
        return QStringLiteral("OrderedMap<QString, ") + viewTypeName<V>() + u'>';
    }
};
template <class V> struct ViewTypeName<OrderedSet<V>> {
    static QString get() { return QStringLiteral("OrderedSet<") + viewTypeName<V>() + u'>'; }
};

// Looks at the outermost type only: a Json goes to jsonDeepEquals, while a list or optional
// holding Json uses that container's own ==.
template <class T> bool deepEquals(const T &a, const T &b) {
    if constexpr (std::is_same_v<T, Json>)
        return jsonDeepEquals(a, b);
    else
        return a == b;
}
} // namespace detail

template <class T> QString viewTypeName() {
    return detail::ViewTypeName<T>::get();
}

// An aggregate without a constructor, filled as VM2<A, B>{a, b}. The text and the hash need a
// JsonCodec for both types; equality needs only ==, or jsonDeepEquals for Json.
template <class A, class B> struct VM2 {
    A a;
    B b;

    QString toString() const {
        // For a bool and an int the text starts "VM2<bool, int>(a: " and goes on with what each
        // type's codec writes for its value.
        return QStringLiteral("VM2<") + viewTypeName<A>() + QStringLiteral(", ") +
               viewTypeName<B>() + QStringLiteral(">(a: ") + JsonCodec<A>::text(a) +
               QStringLiteral(", b: ") + JsonCodec<B>::text(b) + u')';
    }
};

// Pairs of different type arguments are never equal, whatever they hold.
template <class A, class B, class C, class D>
bool operator==(const VM2<A, B> &x, const VM2<C, D> &y) {
    // Decided at compile time, so deepEquals is never instantiated for two unlike types. An int 1
    // and a qint64 1 in otherwise equal pairs therefore make unequal pairs.
    if constexpr (std::is_same_v<A, C> && std::is_same_v<B, D>)
        return detail::deepEquals(x.a, y.a) && detail::deepEquals(x.b, y.b);
    else
        return false;
}

// Must agree with operator==: values that deepEquals takes as equal need the same codec hash, or a
// hash container would miss a pair it holds.
template <class A, class B> size_t qHash(const VM2<A, B> &pair, size_t seed = 0) {
    // Mixing in the pair's type follows the rule that pairs of different types are unequal. The
    // standard lets hash_code differ from one run of the program to the next, so the result must
    // not be stored.
    size_t h = hashCombine(seed, typeid(VM2<A, B>).hash_code());
    h = hashCombine(h, JsonCodec<A>::hash(pair.a));
    return hashCombine(h, JsonCodec<B>::hash(pair.b));
}

// ---- Records of the page frame ------------------------------------------

// One transient message; each has its own random id, so two messages with
// the same text are still two messages.
struct CommonMessage {
    static constexpr Micros kDefaultDuration = std::chrono::seconds(3);

    // Empty unless set: a message built without create() has no id to tell it apart, and two such
    // messages with the same text and duration are equal.
    QString id;
    QString text;
    Micros duration = kDefaultDuration;
    TW_RECORD(CommonMessage)
    static auto fields() {
        return std::tuple{field("id", &CommonMessage::id), field("text", &CommonMessage::text),
                          field("duration", &CommonMessage::duration)};
    }

    // Draws a new id on each call, so calling it twice with the same text gives two unequal
    // messages and a watcher sees the second one as a change.
    static CommonMessage create(const QString &text, Micros duration = kDefaultDuration);
};

using SearchHandler = std::function<void(const QString &text)>;
using SearchHandlerHandle = std::shared_ptr<const SearchHandler>;

// A control of the app bar belongs to the widget layer, which defines it; the
// model holds it by handle and compares it by identity.
class AppBarAction;
using AppBarActionHandle = std::shared_ptr<const AppBarAction>;

// The page frame's app bar. Actions compare control by control (identity),
// the search handler by identity of its handle.
struct CommonAppBarState {
    // Building an action anew gives a new handle and so an unequal state, even if the control
    // looks the same. Keep the handle while the control is unchanged.
    QList<AppBarActionHandle> actions;
    SearchHandlerHandle onSearch; // none: no search field
    bool searching = false;
    TW_RECORD(CommonAppBarState)
    static auto fields() {
        // The codecs are named here because the handles need comparison by identity: std::function
        // has no equality between two functions, and AppBarAction is only declared at this point,
        // so its content can't be looked at.
        return std::tuple{
            field<IdentityListCodec<AppBarActionHandle>>("actions", &CommonAppBarState::actions),
            field<IdentityCodec<SearchHandlerHandle>>("onSearch", &CommonAppBarState::onSearch),
            field("searching", &CommonAppBarState::searching)};
    }
};

} // namespace tw
