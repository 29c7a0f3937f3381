#pragma once

// The settings states: each is a slice of one Config field, written into the
// store's Config before anyone is told. ConfigPersister stores the record.

#include "models/config.h"
#include "reactive/record_state.h"

#include <functional>
#include <memory>
#include <optional>

namespace tw {

using ConfigRecord = reactive::RecordState<Config>;
template <class T> using ConfigSlice = reactive::FieldState<Config, T>;

// A settings record changed through a function of the current one.
template <class T> class SettingsSlice : public ConfigSlice<T> {
public:
    using ConfigSlice<T>::ConfigSlice;
    void updateState(const std::function<T(const T &)> &update) { this->set(update(this->get())); }
};

using AppSetting = SettingsSlice<AppSettingProps>;
using WindowSetting = SettingsSlice<WindowProps>;
using VpnSetting = SettingsSlice<VpnProps>;
using NetworkSetting = SettingsSlice<NetworkProps>;
using ThemeSetting = SettingsSlice<ThemeProps>;
using CurrentProfileId = ConfigSlice<std::optional<QString>>;
using HotKeyActions = ConfigSlice<QList<HotKeyAction>>;
using OverrideDns = ConfigSlice<bool>;
using ProxiesStyleSetting = ConfigSlice<ProxiesStyle>;

class PatchClashConfig : public ConfigSlice<ClashConfig> {
public:
    using FieldState::FieldState;
    // A function that gives none changes nothing.
    void updateState(const std::function<std::optional<ClashConfig>(const ClashConfig &)> &update);
};

class Profiles : public ConfigSlice<QList<Profile>> {
public:
    using FieldState::FieldState;
    // Replaces the profile of the same id in place, or appends it. Its label
    // is made unique among the other profiles: "Home" taken gives "Home(1)",
    // then "Home(2)"; a profile without a label is tested by its id.
    void setProfile(const Profile &profile);
    // Every profile whose id differs, in the same order.
    void deleteProfileById(const QString &id);

    // The label setProfile gives `profile` among `profiles`.
    static std::optional<QString> uniqueLabel(const QList<Profile> &profiles,
                                              const Profile &profile);
};

// The 11 settings states over one Config record.
struct SettingsStates {
    std::shared_ptr<ConfigRecord> record;
    std::shared_ptr<AppSetting> appSetting;
    std::shared_ptr<WindowSetting> windowSetting;
    std::shared_ptr<VpnSetting> vpnSetting;
    std::shared_ptr<NetworkSetting> networkSetting;
    std::shared_ptr<ThemeSetting> themeSetting;
    std::shared_ptr<Profiles> profiles;
    std::shared_ptr<CurrentProfileId> currentProfileId;
    std::shared_ptr<HotKeyActions> hotKeyActions;
    std::shared_ptr<OverrideDns> overrideDns;
    std::shared_ptr<ProxiesStyleSetting> proxiesStyleSetting;
    std::shared_ptr<PatchClashConfig> patchClashConfig;

    static SettingsStates create(const std::shared_ptr<reactive::Context> &context, Config initial);
};

} // namespace tw
