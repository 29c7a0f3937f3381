/*
 * Creates the run-time slices over one shared AppState record and replaces single entries in the
 * provider list. Since the slices point at fields of the same record, a set through one of them is
 * visible to whoever reads that AppState.
 */
#include "providers/runtime_notifiers.h"

#include "providers/delay_data_source.h"

namespace tw {

void Providers::setProvider(const std::optional<ExternalProvider> &provider) {
    if (!provider)
        return;
    const QList<ExternalProvider> &current = get();
    for (qsizetype i = 0; i < current.size(); ++i) {
        if (current[i].name != provider->name)
            continue;
        // The edit is made on a copy and published by set, so watchers get one complete new list.
        QList<ExternalProvider> next = current;
        next[i] = *provider;
        set(next);
        // Only the first match is replaced, and leaving here keeps the loop from going on with a
        // list that set has just superseded.
        return;
    }
}

RuntimeStates RuntimeStates::create(const std::shared_ptr<reactive::Context> &context,
                                    AppState initial) {
    initial.packages.clear(); // nothing fills it on the desktop
    RuntimeStates s;
    // The record comes first because each slice below is built on it. The initial state is moved
    // into it, so packages had to be cleared before.
    s.record = AppStateRecord::create(context, std::move(initial));
    s.logs = std::make_shared<Logs>(s.record, &AppState::logs);
    s.requests = std::make_shared<Requests>(s.record, &AppState::requests);
    s.providers = std::make_shared<Providers>(s.record, &AppState::providers);
    s.appBrightness = std::make_shared<AppBrightness>(s.record, &AppState::brightness);
    s.traffics = std::make_shared<Traffics>(s.record, &AppState::traffics);
    s.totalTraffic = std::make_shared<TotalTraffic>(s.record, &AppState::totalTraffic);
    s.localIp = std::make_shared<LocalIp>(s.record, &AppState::localIp);
    s.runTime = std::make_shared<RunTime>(s.record, &AppState::runTime);
    s.viewWidth = std::make_shared<ViewWidth>(s.record, &AppState::viewWidth);
    s.init = std::make_shared<Init>(s.record, &AppState::isInit);
    s.currentPageLabel = std::make_shared<CurrentPageLabel>(s.record, &AppState::pageLabel);
    s.appSchemes = std::make_shared<AppSchemes>(s.record, &AppState::colorSchemes);
    s.sortNum = std::make_shared<SortNum>(s.record, &AppState::sortNum);
    s.checkIpNum = std::make_shared<CheckIpNum>(s.record, &AppState::checkIpNum);
    s.version = std::make_shared<AppStateSlice<int>>(s.record, &AppState::version);
    s.groups = std::make_shared<Groups>(s.record, &AppState::groups);
    s.delayDataSource = DelayDataSource::create(s.record);
    return s;
}

} // namespace tw
