#pragma once

// The run-time states: each is a slice of one AppState field. A change is
// written into the store's AppState before anyone is told, so code reading
// AppStore::appState() right after a set() sees it. Run-time states are
// never stored.
//
// Bounded lists (logs, requests, traffics) grow through their add operation:
// a new list object over the same items, so each addition counts as a change
// (their equality is identity) without copying the items.

#include "models/app_state.h"
#include "reactive/record_state.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace tw {

using AppStateRecord = reactive::RecordState<AppState>;
template <class T> using AppStateSlice = reactive::FieldState<AppState, T>;

template <class T> class BoundedListSlice : public AppStateSlice<FixedList<T>> {
public:
    using AppStateSlice<FixedList<T>>::AppStateSlice;

protected:
    void append(const T &item) {
        FixedList<T> next = this->get().copyWith();
        next.add(item);
        this->set(next);
    }
    // The items go from every list object sharing them, previous states included.
    void empty() {
        FixedList<T> next = this->get().copyWith();
        next.clear();
        this->set(next);
    }
};

class Logs : public BoundedListSlice<Log> {
public:
    using BoundedListSlice::BoundedListSlice;
    void addLog(const Log &log) { append(log); }
};

class Requests : public BoundedListSlice<Connection> {
public:
    using BoundedListSlice::BoundedListSlice;
    void addRequest(const Connection &connection) { append(connection); }
};

class Traffics : public BoundedListSlice<Traffic> {
public:
    using BoundedListSlice::BoundedListSlice;
    void addTraffic(const Traffic &traffic) { append(traffic); }
    void clear() { empty(); }
};

class Providers : public AppStateSlice<QList<ExternalProvider>> {
public:
    using FieldState::FieldState;
    // Replaces the provider of the same name; none, or a name not in the
    // list, changes nothing (a provider is never added here).
    void setProvider(const std::optional<ExternalProvider> &provider);
};

class RunTime : public AppStateSlice<std::optional<std::int64_t>> {
public:
    using FieldState::FieldState;
    // The engine runs (the user is connected).
    bool isStart() { return get().has_value(); }
};

class ViewWidth : public AppStateSlice<double> {
public:
    using FieldState::FieldState;
    // Read now; reading creates no dependency on the width.
    ViewMode viewMode() { return viewModeForWidth(get()); }
    bool isMobileView() { return viewMode() == ViewMode::mobile; }
};

// A counter raised to make views act again.
class Counter : public AppStateSlice<int> {
public:
    using FieldState::FieldState;
    // Adds 1 and gives the value it had before.
    int add() {
        const int before = get();
        set(before + 1);
        return before;
    }
};

class SortNum : public Counter {
public:
    using Counter::Counter;
};

class CheckIpNum : public Counter {
public:
    using Counter::Counter;
};

using AppBrightness = AppStateSlice<std::optional<Brightness>>;
using TotalTraffic = AppStateSlice<Traffic>;
using LocalIp = AppStateSlice<std::optional<QString>>;
using Init = AppStateSlice<bool>;
using CurrentPageLabel = AppStateSlice<PageLabel>;
using AppSchemes = AppStateSlice<ColorSchemes>;
using Groups = AppStateSlice<QList<Group>>;
// The operating system's major version: read only.
using Version = reactive::Readable<int>;

class DelayDataSource;

// The 17 run-time states over one AppState record.
struct RuntimeStates {
    std::shared_ptr<AppStateRecord> record;
    std::shared_ptr<Logs> logs;
    std::shared_ptr<Requests> requests;
    std::shared_ptr<Providers> providers;
    std::shared_ptr<AppBrightness> appBrightness;
    std::shared_ptr<Traffics> traffics;
    std::shared_ptr<TotalTraffic> totalTraffic;
    std::shared_ptr<LocalIp> localIp;
    std::shared_ptr<RunTime> runTime;
    std::shared_ptr<ViewWidth> viewWidth;
    std::shared_ptr<Init> init;
    std::shared_ptr<CurrentPageLabel> currentPageLabel;
    std::shared_ptr<AppSchemes> appSchemes;
    std::shared_ptr<SortNum> sortNum;
    std::shared_ptr<CheckIpNum> checkIpNum;
    std::shared_ptr<AppStateSlice<int>> version;
    std::shared_ptr<Groups> groups;
    std::shared_ptr<DelayDataSource> delayDataSource;

    static RuntimeStates create(const std::shared_ptr<reactive::Context> &context,
                                AppState initial);
};

} // namespace tw
