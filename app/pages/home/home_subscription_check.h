#pragma once

// The home page's check of the customer's subscription, run once when the
// page first shows: fetch the subscription, judge it, publish the verdict,
// then import it as profile "data", apply the profile there is, or delete
// "data". A failed fetch is retried after 500, 1000 and 2000 ms with a
// counted message each time; after the last retry the customer is asked
// whether to try again. While an attempt runs the page shows its loading
// overlay (loadingChanged). The check has ended (ended) once an attempt has
// finished with no retry to come, or the customer gave up in the dialog.
//
// The check belongs to its page: it is the page's child and its delays run
// on the page's clock, so nothing of it happens after the page is gone. An
// attempt that outlives the page returns quietly after its wait.

#include "common/page_clock.h"
#include "models/panel_records.h"
#include "models/profile.h"
#include "models/subscription_status.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace tw {

struct TransientMessage;
class AppController;
class ProxySelection;

class HomeSubscriptionCheck : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxRetries = 3;
    static constexpr std::chrono::milliseconds kFirstRetryDelay{500};
    static constexpr std::chrono::milliseconds kRetryMessageDuration{2000};
    static constexpr std::chrono::milliseconds kSuccessMessageDuration{3000};
    // The green of the message after a successful retry (ARGB).
    static constexpr QRgb kSuccessColour = 0xFF2E7D32;

    // What the check does to the world; the page wires the app's parts.
    struct Hooks {
        // The panel's subscription; a successful fetch is already published
        // for every screen. Throws on failure.
        std::function<QCoro::Task<SubscribeInfo>()> fetchSubscribeInfo;
        // The stored profiles now.
        std::function<QList<Profile>()> profiles;
        // Applies the current profile without showing a failure (throws it).
        std::function<QCoro::Task<void>()> applyProfileSilently;
        // Downloads and checks the subscription text of a new profile "data".
        std::function<QCoro::Task<Profile>(QString url)> download;
        // Stores the profile (current when none is) and reads its groups.
        std::function<QCoro::Task<void>(Profile profile)> store;
        // The address a retry downloads (the panel's host in use).
        std::function<QString(const QString &url)> retryAddress;
        std::function<QCoro::Task<void>(QString id)> deleteProfile;
        std::function<void(const SubscriptionStatus &status)> setStatus;
        // Shows the dashboard (its navigation item, when there is one).
        std::function<void()> showDashboard;
        // Runs the action after the current frame has been drawn.
        std::function<void(std::function<void()> action)> afterFrame;
        std::function<void(const TransientMessage &message)> showMessage;
        // The retry dialog: true for Retry.
        std::function<QCoro::Task<bool>(int retryCount, int maxRetries)> askRetry;
        // Wall-clock time in milliseconds since the epoch (judging expiry).
        std::function<std::int64_t()> nowMillis;
        std::function<void(const QString &line)> log;
    };

    // The verdict on one subscription at `nowMillis`.
    struct Verdict {
        bool valid = false;
        bool expired = false;
    };
    static Verdict judge(const SubscribeInfo &info, std::int64_t nowMillis);
    // The `store` hook of the app: adds the profile, then reads the groups
    // again; nothing more once either is gone.
    [[nodiscard]] static QCoro::Task<void> storeProfile(QPointer<AppController> controller,
                                                        QPointer<ProxySelection> proxies,
                                                        Profile profile);

    HomeSubscriptionCheck(Hooks hooks, PageClock &clock, QObject *parent);
    ~HomeSubscriptionCheck() override;

    // The first attempt (at most once).
    void start();
    bool isLoading() const { return m_loading; }
    bool hasEnded() const { return m_ended; }
    // The veil was tapped: the overlay goes, the attempt goes on.
    void hideOverlay();
    // The pending automatic retry (0 when none).
    PageClock::Id pendingRetry() const { return m_retry; }

    // Texts, for the page and its tests.
    static QString retryMessage(const QString &reason, int retryCount, int maxRetries);
    static QString retrySuccessMessage(int retryCount);
    static QString retryCountText(int retryCount, int maxRetries);

signals:
    void loadingChanged(bool loading);
    // Once: no attempt, retry, counted message or dialog is to come.
    void ended();

private:
    [[nodiscard]] QCoro::Task<void> attempt(int maxRetries, int retryCount);
    [[nodiscard]] QCoro::Task<void> failurePath(int maxRetries, int retryCount);
    bool handleSubscriptionInfo(const SubscribeInfo &info);
    bool hasValidLocalConfig() const;
    [[nodiscard]] QCoro::Task<bool> updateConfig(QString url, int retryCount);
    [[nodiscard]] QCoro::Task<void> cleanupProfiles();
    void scheduleRetry(int retryCount, int maxRetries, const QString &message);
    void spawn(int maxRetries, int retryCount);
    void setLoading(bool loading);
    void finish();

    Hooks m_hooks;
    QPointer<PageClock> m_clock;
    bool m_loading = true;
    bool m_started = false;
    bool m_ended = false;
    PageClock::Id m_retry = 0;
};

} // namespace tw
