/*
 * Creates the settings slices over one shared Config record and edits the two that need more than
 * a plain set: the engine settings and the profile list. Each edit reads the current value, works
 * on a copy and publishes it with one set, so watchers do not see a half-made change.
 */
#include "providers/settings_notifiers.h"

#include "common/other.h"

namespace tw {

void PatchClashConfig::updateState(
    const std::function<std::optional<ClashConfig>(const ClashConfig &)> &update) {
    std::optional<ClashConfig> next = update(get());
    if (next)
        set(std::move(*next));
}

std::optional<QString> Profiles::uniqueLabel(const QList<Profile> &profiles,
                                             const Profile &profile) {
    // The profile's own id is skipped, so saving it again under its present label does not rename
    // it. A profile without a label never matches, since an empty optional equals no string.
    const auto taken = [&](const QString &label) {
        for (const Profile &other : profiles)
            if (other.id != profile.id && other.label == label)
                return true;
        return false;
    };
    std::optional<QString> label = profile.label;
    // Each candidate is tested again: with "Home" and "Home(1)" taken, the third pass returns
    // "Home(2)". An unlabelled profile whose id is free keeps its empty label; the id becomes the
    // base of a label only when another profile uses it as one.
    for (;;) {
        const QString tested = label.value_or(profile.id);
        if (!taken(tested))
            return label;
        label = other::getOverwriteLabel(tested);
    }
}

void Profiles::setProfile(const Profile &profile) {
    QList<Profile> next = get();
    Profile stored = profile;
    stored.label = uniqueLabel(next, profile);
    const auto it = std::find_if(next.begin(), next.end(),
                                 [&](const Profile &p) { return p.id == profile.id; });
    // Overwriting in place keeps the list order; only an unknown id goes to the end.
    if (it == next.end())
        next.append(stored);
    else
        *it = stored;
    set(std::move(next));
}

void Profiles::deleteProfileById(const QString &id) {
    QList<Profile> next = get();
    // An unknown id leaves the list equal to before. The current profile id is not touched here.
    next.removeIf([&](const Profile &p) { return p.id == id; });
    set(std::move(next));
}

SettingsStates SettingsStates::create(const std::shared_ptr<reactive::Context> &context,
                                      Config initial) {
    SettingsStates s;
    // The slices below all take this record, so it must exist before them.
    s.record = ConfigRecord::create(context, std::move(initial));
    s.appSetting = std::make_shared<AppSetting>(s.record, &Config::appSetting);
    s.windowSetting = std::make_shared<WindowSetting>(s.record, &Config::windowProps);
    s.vpnSetting = std::make_shared<VpnSetting>(s.record, &Config::vpnProps);
    s.networkSetting = std::make_shared<NetworkSetting>(s.record, &Config::networkProps);
    s.themeSetting = std::make_shared<ThemeSetting>(s.record, &Config::themeProps);
    s.profiles = std::make_shared<Profiles>(s.record, &Config::profiles);
    s.currentProfileId = std::make_shared<CurrentProfileId>(s.record, &Config::currentProfileId);
    s.hotKeyActions = std::make_shared<HotKeyActions>(s.record, &Config::hotKeyActions);
    s.overrideDns = std::make_shared<OverrideDns>(s.record, &Config::overrideDns);
    s.proxiesStyleSetting = std::make_shared<ProxiesStyleSetting>(s.record, &Config::proxiesStyle);
    s.patchClashConfig = std::make_shared<PatchClashConfig>(s.record, &Config::patchClashConfig);
    return s;
}

} // namespace tw
