#pragma once

// Profile operations: import from an address or a file, store, reorder,
// update one or all, delete, and the change of the current profile.
//
// The app holds one subscription: every profile it makes has the id "data",
// and an import replaces it. That is safe because a new text is downloaded
// and accepted by the engine before the stored profile and its file are
// replaced: a failed import leaves the old profile whole and applied.

#include "models/profile.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tw {

class ConfigApplier;
class ControllerRuntime;
class HomeLoading;
class ProfileSources;
class ProxySelection;
class RunControl;
struct PickedFile;

class ProfileOps : public QObject {
    Q_OBJECT
public:
    ProfileOps(ControllerRuntime &runtime, HomeLoading &loading, ProfileSources &sources,
               ConfigApplier &applier, ProxySelection &selection, RunControl &runControl,
               QObject *parent);

    // Stores the profile; makes it current when none is, and applies it
    // (silently) when it replaced the current one.
    void addProfile(const Profile &profile);
    // The new profile's id, or none (home page not shown, or the import failed:
    // its dialog was shown and nothing was stored).
    [[nodiscard]] QCoro::Task<std::optional<QString>> addProfileFormURL(QString url);
    [[nodiscard]] QCoro::Task<void> addProfileFormFile();
    void setProfile(const Profile &profile);
    void setProfiles(const QList<Profile> &profiles);
    void setProfileAndAutoApply(const Profile &profile);
    // Downloads the profile again and stores it; the current one is then
    // applied (debounced, silent). A failure reaches the caller.
    [[nodiscard]] QCoro::Task<void> updateProfile(Profile profile);
    // Updates, one after another, every profile that is due. A failure is an
    // info entry of the in-app log; the others still run.
    [[nodiscard]] QCoro::Task<void> autoUpdateProfiles();
    [[nodiscard]] QCoro::Task<void> deleteProfile(QString id);
    // Deletes the profile's file and providers folder on a worker thread;
    // does nothing (and logs) for an id that is not a plain file name.
    [[nodiscard]] QCoro::Task<void> clearEffect(QString id);
    // The current profile changed: delays are forgotten and it is applied.
    void handleChangeProfile();

private:
    QString importTitle() const;
    [[nodiscard]] QCoro::Task<Profile> importFromAddress(QString url);
    [[nodiscard]] QCoro::Task<Profile> importFile(PickedFile file);

    ControllerRuntime &m_runtime;
    HomeLoading &m_loading;
    ProfileSources &m_sources;
    ConfigApplier &m_applier;
    ProxySelection &m_selection;
    RunControl &m_runControl;
};

} // namespace tw
