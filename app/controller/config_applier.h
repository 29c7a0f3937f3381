#pragma once

// Applying the current profile to the engine: the first initialisation of
// the engine, the apply (configuration, groups, providers), the
// configuration update alone, their debounced forms, the TUN authorisation
// and what the engine last accepted.
//
// Sends never overlap (ApplyQueue). A configuration the engine refuses
// leaves everything as it was: the file, the applied fields, the groups and
// providers, and the engine still runs the previous configuration. The
// failure reaches the user as a "tip" dialog (under the loading indicator),
// the caller (silent apply), or a transient message (a debounced silent
// apply, which has no caller).

#include "controller/apply_queue.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

namespace tw {

class AddressCheck;
class ControllerRuntime;
class HomeLoading;
class ProfileSources;
class ProxySelection;
struct Profile;

// The engine refused the configuration; the text is the engine's.
class ConfigRejected : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ConfigApplier : public QObject {
    Q_OBJECT
public:
    ConfigApplier(ControllerRuntime &runtime, HomeLoading &loading, ProfileSources &sources,
                  ProxySelection &selection, AddressCheck &addressCheck, QObject *parent);

    // Sends the core state and initialises the engine when it reports itself
    // uninitialised, then applies the profile (not silent).
    [[nodiscard]] QCoro::Task<void> initCore();

    // silence false: only while the home page is shown, under the loading
    // indicator (a failure shows the "tip" dialog); then the GLOBAL
    // correction and the check-IP bump. silence true: a failure reaches the
    // caller and skips those two.
    [[nodiscard]] QCoro::Task<void> applyProfile(bool silence = false);
    void applyProfileDebounce(bool silence = false);
    // Only while the home page is shown, under the loading indicator.
    [[nodiscard]] QCoro::Task<void> updateClashConfig(std::optional<bool> isPatch = std::nullopt);
    void updateClashConfigDebounce();

    // The TUN switch as the engine last accepted it (false after a failed
    // authorisation, so the next send asks again).
    bool appliedTunEnable() const { return m_appliedTunEnable; }
    // The current profile file's time (microseconds) when the engine last
    // accepted a configuration.
    std::optional<std::int64_t> appliedProfileModified() const { return m_appliedProfileModified; }
    // The time (microseconds) of `profile`'s stored file; none without a profile.
    std::optional<std::int64_t> storedModified(const std::optional<Profile> &profile) const;

    const ApplyQueue &queue() const { return *m_queue; }

signals:
    // TUN was just authorised: the engine must start again under the helper
    // service (run control restarts it).
    void engineRestartNeeded();

private:
    [[nodiscard]] QCoro::Task<void> runJob(ApplyQueue::Job job);
    // The four steps of an apply.
    [[nodiscard]] QCoro::Task<void> applyNow();
    // Sends the configuration; throws ConfigRejected.
    [[nodiscard]] QCoro::Task<void> sendConfig(bool isPatch);
    // A run's outcome; a failure already shown by another request of the
    // same run is not shown again.
    [[nodiscard]] static QCoro::Task<void> outcomeShownOnce(std::shared_ptr<ApplyQueue::Run> run);
    [[nodiscard]] QCoro::Task<void> runDebouncedApply(bool silence);

    ControllerRuntime &m_runtime;
    HomeLoading &m_loading;
    ProfileSources &m_sources;
    ProxySelection &m_selection;
    AddressCheck &m_addressCheck;
    ApplyQueue *m_queue;
    bool m_appliedTunEnable = false;
    std::optional<std::int64_t> m_appliedProfileModified;
};

} // namespace tw
