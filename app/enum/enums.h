#pragma once

// The closed sets of names the app shares: engine modes and levels, the
// engine's request and event names, settings choices, page and layout names,
// hot-key actions and the keys of debounced jobs.
//
// Declaration order is meaningful: it is each value's position, the order the
// settings screens offer the values in, and the order "next mode" steps
// through. A JSON name differs from the value's name only where an entry says
// so. C++ keywords get a trailing underscore in the identifier only
// (ChipType::delete_ is still named "delete").

#include "enum/enum_traits.h"

namespace tw {

// Platforms the app is built for; nothing acts on it.
enum class SupportPlatform { Windows, Linux, macOS, Android };
template <> struct EnumTraits<SupportPlatform> {
    static constexpr std::string_view typeName = "SupportPlatform";
    static constexpr EnumEntry<SupportPlatform> entries[] = {
        {SupportPlatform::Windows, "Windows"},
        {SupportPlatform::Linux, "Linux"},
        {SupportPlatform::macOS, "macOS"},
        {SupportPlatform::Android, "Android"},
    };
};

// Kind of a proxy group as the engine reports it.
enum class GroupType { Selector, URLTest, Fallback, LoadBalance, Relay };
template <> struct EnumTraits<GroupType> {
    static constexpr std::string_view typeName = "GroupType";
    static constexpr EnumEntry<GroupType> entries[] = {
        {GroupType::Selector, "Selector"}, {GroupType::URLTest, "URLTest"},
        {GroupType::Fallback, "Fallback"}, {GroupType::LoadBalance, "LoadBalance"},
        {GroupType::Relay, "Relay"},
    };
};

// Routing mode of the engine.
enum class Mode { rule, global, direct };
template <> struct EnumTraits<Mode> {
    static constexpr std::string_view typeName = "Mode";
    static constexpr EnumEntry<Mode> entries[] = {
        {Mode::rule, "rule"},
        {Mode::global, "global"},
        {Mode::direct, "direct"},
    };
};

// Layout class chosen from the window width.
enum class ViewMode { mobile, laptop, desktop };
template <> struct EnumTraits<ViewMode> {
    static constexpr std::string_view typeName = "ViewMode";
    static constexpr EnumEntry<ViewMode> entries[] = {
        {ViewMode::mobile, "mobile"},
        {ViewMode::laptop, "laptop"},
        {ViewMode::desktop, "desktop"},
    };
};

// Engine log level and level of a log line.
enum class LogLevel { debug, info, warning, error, silent };
template <> struct EnumTraits<LogLevel> {
    static constexpr std::string_view typeName = "LogLevel";
    static constexpr EnumEntry<LogLevel> entries[] = {
        {LogLevel::debug, "debug"}, {LogLevel::info, "info"},     {LogLevel::warning, "warning"},
        {LogLevel::error, "error"}, {LogLevel::silent, "silent"},
    };
};

// Unit of a shown traffic amount; the name is the unit text.
enum class TrafficUnit { B, KB, MB, GB, TB };
template <> struct EnumTraits<TrafficUnit> {
    static constexpr std::string_view typeName = "TrafficUnit";
    static constexpr EnumEntry<TrafficUnit> entries[] = {
        {TrafficUnit::B, "B"},   {TrafficUnit::KB, "KB"}, {TrafficUnit::MB, "MB"},
        {TrafficUnit::GB, "GB"}, {TrafficUnit::TB, "TB"},
    };
};

// Where a navigation item is offered.
enum class NavigationItemMode { mobile, desktop, more };
template <> struct EnumTraits<NavigationItemMode> {
    static constexpr std::string_view typeName = "NavigationItemMode";
    static constexpr EnumEntry<NavigationItemMode> entries[] = {
        {NavigationItemMode::mobile, "mobile"},
        {NavigationItemMode::desktop, "desktop"},
        {NavigationItemMode::more, "more"},
    };
};

// Order of the proxies of a group.
enum class ProxiesSortType { none, delay, name };
template <> struct EnumTraits<ProxiesSortType> {
    static constexpr std::string_view typeName = "ProxiesSortType";
    static constexpr EnumEntry<ProxiesSortType> entries[] = {
        {ProxiesSortType::none, "none"},
        {ProxiesSortType::delay, "delay"},
        {ProxiesSortType::name, "name"},
    };
};

// Network stack of the engine's TUN device.
enum class TunStack { gvisor, system, mixed };
template <> struct EnumTraits<TunStack> {
    static constexpr std::string_view typeName = "TunStack";
    static constexpr EnumEntry<TunStack> entries[] = {
        {TunStack::gvisor, "gvisor"},
        {TunStack::system, "system"},
        {TunStack::mixed, "mixed"},
    };
};

// Per-application VPN filter mode.
enum class AccessControlMode { acceptSelected, rejectSelected };
template <> struct EnumTraits<AccessControlMode> {
    static constexpr std::string_view typeName = "AccessControlMode";
    static constexpr EnumEntry<AccessControlMode> entries[] = {
        {AccessControlMode::acceptSelected, "acceptSelected"},
        {AccessControlMode::rejectSelected, "rejectSelected"},
    };
};

// Order of the application list of the VPN filter.
enum class AccessSortType { none, name, time };
template <> struct EnumTraits<AccessSortType> {
    static constexpr std::string_view typeName = "AccessSortType";
    static constexpr EnumEntry<AccessSortType> entries[] = {
        {AccessSortType::none, "none"},
        {AccessSortType::name, "name"},
        {AccessSortType::time, "time"},
    };
};

// How a profile came.
enum class ProfileType { file, url };
template <> struct EnumTraits<ProfileType> {
    static constexpr std::string_view typeName = "ProfileType";
    static constexpr EnumEntry<ProfileType> entries[] = {
        {ProfileType::file, "file"},
        {ProfileType::url, "url"},
    };
};

// Kind of an engine event.
enum class AppMessageType { log, delay, request, loaded };
template <> struct EnumTraits<AppMessageType> {
    static constexpr std::string_view typeName = "AppMessageType";
    static constexpr EnumEntry<AppMessageType> entries[] = {
        {AppMessageType::log, "log"},
        {AppMessageType::delay, "delay"},
        {AppMessageType::request, "request"},
        {AppMessageType::loaded, "loaded"},
    };
};

// Request kind of the in-process engine on mobile platforms.
enum class InvokeMessageType { protect, process };
template <> struct EnumTraits<InvokeMessageType> {
    static constexpr std::string_view typeName = "InvokeMessageType";
    static constexpr EnumEntry<InvokeMessageType> entries[] = {
        {InvokeMessageType::protect, "protect"},
        {InvokeMessageType::process, "process"},
    };
};

// Whether the engine looks up the process of each connection.
enum class FindProcessMode { always, off };
template <> struct EnumTraits<FindProcessMode> {
    static constexpr std::string_view typeName = "FindProcessMode";
    static constexpr EnumEntry<FindProcessMode> entries[] = {
        {FindProcessMode::always, "always"},
        {FindProcessMode::off, "off"},
    };
};

// Look of a chip control.
enum class ChipType { action, delete_ };
template <> struct EnumTraits<ChipType> {
    static constexpr std::string_view typeName = "ChipType";
    static constexpr EnumEntry<ChipType> entries[] = {
        {ChipType::action, "action"},
        {ChipType::delete_, "delete"},
    };
};

// Look of a card.
enum class CommonCardType { plain, filled };
template <> struct EnumTraits<CommonCardType> {
    static constexpr std::string_view typeName = "CommonCardType";
    static constexpr EnumEntry<CommonCardType> entries[] = {
        {CommonCardType::plain, "plain"},
        {CommonCardType::filled, "filled"},
    };
};

// Groups shown as tabs or as one list.
enum class ProxiesType { tab, list };
template <> struct EnumTraits<ProxiesType> {
    static constexpr std::string_view typeName = "ProxiesType";
    static constexpr EnumEntry<ProxiesType> entries[] = {
        {ProxiesType::tab, "tab"},
        {ProxiesType::list, "list"},
    };
};

// Density of the proxies grid.
enum class ProxiesLayout { loose, standard, tight };
template <> struct EnumTraits<ProxiesLayout> {
    static constexpr std::string_view typeName = "ProxiesLayout";
    static constexpr EnumEntry<ProxiesLayout> entries[] = {
        {ProxiesLayout::loose, "loose"},
        {ProxiesLayout::standard, "standard"},
        {ProxiesLayout::tight, "tight"},
    };
};

// Size of a proxy card.
enum class ProxyCardType { expand, shrink, min };
template <> struct EnumTraits<ProxyCardType> {
    static constexpr std::string_view typeName = "ProxyCardType";
    static constexpr EnumEntry<ProxyCardType> entries[] = {
        {ProxyCardType::expand, "expand"},
        {ProxyCardType::shrink, "shrink"},
        {ProxyCardType::min, "min"},
    };
};

// The engine's DNS mode.
enum class DnsMode { normal, fakeIp, redirHost, hosts };
template <> struct EnumTraits<DnsMode> {
    static constexpr std::string_view typeName = "DnsMode";
    static constexpr EnumEntry<DnsMode> entries[] = {
        {DnsMode::normal, "normal"},
        {DnsMode::fakeIp, "fakeIp", "fake-ip"},
        {DnsMode::redirHost, "redirHost", "redir-host"},
        {DnsMode::hosts, "hosts"},
    };
};

// The engine's control interface: off, or on that loopback address.
enum class ExternalControllerStatus { close, open };
template <> struct EnumTraits<ExternalControllerStatus> {
    static constexpr std::string_view typeName = "ExternalControllerStatus";
    static constexpr EnumEntry<ExternalControllerStatus> entries[] = {
        {ExternalControllerStatus::close, "close", ""},
        {ExternalControllerStatus::open, "open", "127.0.0.1:9090"},
    };
};

// Modifier keys of a hot key.
enum class KeyboardModifier { alt, capsLock, control, fn, meta, shift };
template <> struct EnumTraits<KeyboardModifier> {
    static constexpr std::string_view typeName = "KeyboardModifier";
    static constexpr EnumEntry<KeyboardModifier> entries[] = {
        {KeyboardModifier::alt, "alt"},         {KeyboardModifier::capsLock, "capsLock"},
        {KeyboardModifier::control, "control"}, {KeyboardModifier::fn, "fn"},
        {KeyboardModifier::meta, "meta"},       {KeyboardModifier::shift, "shift"},
    };
};

// What a hot key does.
enum class HotAction { start, view, mode, proxy, tun };
template <> struct EnumTraits<HotAction> {
    static constexpr std::string_view typeName = "HotAction";
    static constexpr EnumEntry<HotAction> entries[] = {
        {HotAction::start, "start"}, {HotAction::view, "view"}, {HotAction::mode, "mode"},
        {HotAction::proxy, "proxy"}, {HotAction::tun, "tun"},
    };
};

// How group icons are shown.
enum class ProxiesIconStyle { standard, none, icon };
template <> struct EnumTraits<ProxiesIconStyle> {
    static constexpr std::string_view typeName = "ProxiesIconStyle";
    static constexpr EnumEntry<ProxiesIconStyle> entries[] = {
        {ProxiesIconStyle::standard, "standard"},
        {ProxiesIconStyle::none, "none"},
        {ProxiesIconStyle::icon, "icon"},
    };
};

// How the TUN routes are chosen.
enum class RouteMode { bypassPrivate, config };
template <> struct EnumTraits<RouteMode> {
    static constexpr std::string_view typeName = "RouteMode";
    static constexpr EnumEntry<RouteMode> entries[] = {
        {RouteMode::bypassPrivate, "bypassPrivate"},
        {RouteMode::config, "config"},
    };
};

// Method name of an engine request.
enum class ActionMethod {
    message,
    initClash,
    getIsInit,
    forceGc,
    shutdown,
    validateConfig,
    updateConfig,
    getProxies,
    changeProxy,
    getTraffic,
    getTotalTraffic,
    resetTraffic,
    asyncTestDelay,
    getConnections,
    closeConnections,
    closeConnection,
    getExternalProviders,
    getExternalProvider,
    updateGeoData,
    updateExternalProvider,
    sideLoadExternalProvider,
    startLog,
    stopLog,
    startListener,
    stopListener,
    getCountryCode,
    getMemory,
    getProfile,
    setFdMap,
    setProcessMap,
    setState,
    startTun,
    stopTun,
    getRunTime,
    updateDns,
    getAndroidVpnOptions,
    getCurrentProfileName
};
template <> struct EnumTraits<ActionMethod> {
    static constexpr std::string_view typeName = "ActionMethod";
    static constexpr EnumEntry<ActionMethod> entries[] = {
        {ActionMethod::message, "message"},
        {ActionMethod::initClash, "initClash"},
        {ActionMethod::getIsInit, "getIsInit"},
        {ActionMethod::forceGc, "forceGc"},
        {ActionMethod::shutdown, "shutdown"},
        {ActionMethod::validateConfig, "validateConfig"},
        {ActionMethod::updateConfig, "updateConfig"},
        {ActionMethod::getProxies, "getProxies"},
        {ActionMethod::changeProxy, "changeProxy"},
        {ActionMethod::getTraffic, "getTraffic"},
        {ActionMethod::getTotalTraffic, "getTotalTraffic"},
        {ActionMethod::resetTraffic, "resetTraffic"},
        {ActionMethod::asyncTestDelay, "asyncTestDelay"},
        {ActionMethod::getConnections, "getConnections"},
        {ActionMethod::closeConnections, "closeConnections"},
        {ActionMethod::closeConnection, "closeConnection"},
        {ActionMethod::getExternalProviders, "getExternalProviders"},
        {ActionMethod::getExternalProvider, "getExternalProvider"},
        {ActionMethod::updateGeoData, "updateGeoData"},
        {ActionMethod::updateExternalProvider, "updateExternalProvider"},
        {ActionMethod::sideLoadExternalProvider, "sideLoadExternalProvider"},
        {ActionMethod::startLog, "startLog"},
        {ActionMethod::stopLog, "stopLog"},
        {ActionMethod::startListener, "startListener"},
        {ActionMethod::stopListener, "stopListener"},
        {ActionMethod::getCountryCode, "getCountryCode"},
        {ActionMethod::getMemory, "getMemory"},
        {ActionMethod::getProfile, "getProfile"},
        {ActionMethod::setFdMap, "setFdMap"},
        {ActionMethod::setProcessMap, "setProcessMap"},
        {ActionMethod::setState, "setState"},
        {ActionMethod::startTun, "startTun"},
        {ActionMethod::stopTun, "stopTun"},
        {ActionMethod::getRunTime, "getRunTime"},
        {ActionMethod::updateDns, "updateDns"},
        {ActionMethod::getAndroidVpnOptions, "getAndroidVpnOptions"},
        {ActionMethod::getCurrentProfileName, "getCurrentProfileName"},
    };
};

// Result of asking for the rights TUN needs.
enum class AuthorizeCode { none, success, error };
template <> struct EnumTraits<AuthorizeCode> {
    static constexpr std::string_view typeName = "AuthorizeCode";
    static constexpr EnumEntry<AuthorizeCode> entries[] = {
        {AuthorizeCode::none, "none"},
        {AuthorizeCode::success, "success"},
        {AuthorizeCode::error, "error"},
    };
};

// State of the helper service.
enum class WindowsHelperServiceStatus { none, presence, running };
template <> struct EnumTraits<WindowsHelperServiceStatus> {
    static constexpr std::string_view typeName = "WindowsHelperServiceStatus";
    static constexpr EnumEntry<WindowsHelperServiceStatus> entries[] = {
        {WindowsHelperServiceStatus::none, "none"},
        {WindowsHelperServiceStatus::presence, "presence"},
        {WindowsHelperServiceStatus::running, "running"},
    };
};

// Key of a debounced job: one pending timer per key.
enum class DebounceTag {
    updateClashConfig,
    updateGroups,
    addCheckIpNum,
    applyProfile,
    savePreferences,
    changeProxy,
    updateDelay,
    renderPause
};
template <> struct EnumTraits<DebounceTag> {
    static constexpr std::string_view typeName = "DebounceTag";
    static constexpr EnumEntry<DebounceTag> entries[] = {
        {DebounceTag::updateClashConfig, "updateClashConfig"},
        {DebounceTag::updateGroups, "updateGroups"},
        {DebounceTag::addCheckIpNum, "addCheckIpNum"},
        {DebounceTag::applyProfile, "applyProfile"},
        {DebounceTag::savePreferences, "savePreferences"},
        {DebounceTag::changeProxy, "changeProxy"},
        {DebounceTag::updateDelay, "updateDelay"},
        {DebounceTag::renderPause, "renderPause"},
    };
};

// Cards the dashboard can show.
enum class DashboardWidget {
    proxySelector,
    outboundMode,
    trafficUsage,
    systemProxyButton,
    intranetIp,
    tunButton,
    campusNetwork
};
template <> struct EnumTraits<DashboardWidget> {
    static constexpr std::string_view typeName = "DashboardWidget";
    static constexpr EnumEntry<DashboardWidget> entries[] = {
        {DashboardWidget::proxySelector, "proxySelector"},
        {DashboardWidget::outboundMode, "outboundMode"},
        {DashboardWidget::trafficUsage, "trafficUsage"},
        {DashboardWidget::systemProxyButton, "systemProxyButton"},
        {DashboardWidget::intranetIp, "intranetIp"},
        {DashboardWidget::tunButton, "tunButton"},
        {DashboardWidget::campusNetwork, "campusNetwork"},
    };
};

// How the engine loads its geo data.
enum class GeodataLoader { standard, memconservative };
template <> struct EnumTraits<GeodataLoader> {
    static constexpr std::string_view typeName = "GeodataLoader";
    static constexpr EnumEntry<GeodataLoader> entries[] = {
        {GeodataLoader::standard, "standard"},
        {GeodataLoader::memconservative, "memconservative"},
    };
};

// Pages of the app.
enum class PageLabel {
    dashboard,
    profiles,
    requests,
    connections,
    resources,
    logs,
    plans,
    profile,
    tools
};
template <> struct EnumTraits<PageLabel> {
    static constexpr std::string_view typeName = "PageLabel";
    static constexpr EnumEntry<PageLabel> entries[] = {
        {PageLabel::dashboard, "dashboard"}, {PageLabel::profiles, "profiles"},
        {PageLabel::requests, "requests"},   {PageLabel::connections, "connections"},
        {PageLabel::resources, "resources"}, {PageLabel::logs, "logs"},
        {PageLabel::plans, "plans"},         {PageLabel::profile, "profile"},
        {PageLabel::tools, "tools"},
    };
};

// Kind of a popup-menu item.
enum class ActionType { danger };
template <> struct EnumTraits<ActionType> {
    static constexpr std::string_view typeName = "ActionType";
    static constexpr EnumEntry<ActionType> entries[] = {
        {ActionType::danger, "danger"},
    };
};

// GroupType.valueList: the JSON names of all group kinds, in order.
QStringList groupTypeValueList();

// True for URLTest and Fallback, whose current proxy the engine chooses.
bool groupTypeIsComputedSelected(GroupType type);

// The GroupType of a kind as an engine configuration writes it ("select",
// "url-test", "fallback", "load-balance", "relay"); any other text throws
// EnumNameError with an empty message.
GroupType groupTypeParseProfileType(const QString &text);

} // namespace tw
