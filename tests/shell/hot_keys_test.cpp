// The app's hot keys over a stand-in back end: what is registered, what is
// reported, and which action a key press triggers.
#include "platform/hot_keys.h"
#include "shell/hot_keys.h"

#include "shell_test_support.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <mutex>

using namespace tw;

namespace {

// These tests drive HotKeys over a back end that records what it is given. setActions turns
// complete settings into requests, replaceAll gets them as one whole list and returns the
// refusals, and the registered signal then carries the problems. Registration can end after
// setActions has returned, so the tests wait for it before they look at the results. A key press
// runs the other way: the handler is called with a request's id, and triggered is emitted with the
// action. HotKeys owns the back end, so the raw pointers the tests keep are good only while keys
// lives.
constexpr std::int64_t kKeyA = 0x00070004;
// Settings hold a key as a 64-bit number and requests hold the same value in 32 bits, which is why
// refuseKey and idOf are given the literal again.
constexpr std::int64_t kKeyF7 = 0x00070040;

// Keeps each list passed to replaceAll and refuses on demand. The mutex guards calls because
// replaceAll may run on another thread; tests that read calls without the lock do so only after
// waitForRegistration.
class FakeBackend : public platform::HotKeyBackend {
public:
    std::string unsupportedReason() const override { return reason; }
    void setHandler(platform::HotKeyHandler h) override { handler = std::move(h); }
    std::vector<platform::HotKeyRefusal>
    replaceAll(const std::vector<platform::HotKeyRequest> &requests) override {
        std::lock_guard lock(mutex);
        // Recorded before the checks, so calls also holds the requests that are refused below.
        calls.push_back(requests);
        std::vector<platform::HotKeyRefusal> refused;
        // The shared validity check comes first and gives its own wording; refuseKey applies only
        // to requests that pass it. A request missing from the result counts as registered.
        for (const auto &request : requests)
            if (auto problem = platform::hotKeyRequestProblem(request, platform::hidToVirtualKey))
                refused.push_back({request.id, *problem});
            else if (request.key == refuseKey)
                refused.push_back({request.id, "the key combination is taken by another program"});
        return refused;
    }
    // The last registered request for a key.
    std::string idOf(std::uint32_t key) {
        // calls.back() needs at least one recorded list, so call this only after a registration
        // has ended.
        std::lock_guard lock(mutex);
        for (const auto &request : calls.back())
            if (request.key == key)
                return request.id;
        return {};
    }

    std::mutex mutex;
    std::vector<std::vector<platform::HotKeyRequest>> calls;
    platform::HotKeyHandler handler;
    std::string reason;
    // The tests send no key 0, so the default refuses nothing.
    std::uint32_t refuseKey = 0;
};

// Builds one setting. With a nullopt key or an empty modifier set it is incomplete, and HotKeys
// leaves it out without reporting a problem.
HotKeyAction hotKey(HotAction action, std::optional<std::int64_t> key,
                    OrderedSet<KeyboardModifier> modifiers) {
    HotKeyAction out;
    out.action = action;
    out.key = key;
    out.modifiers = std::move(modifiers);
    return out;
}

// count is the total since the spy was made, so a second round waits for 2. busy() is asked as
// well because one list's signal can arrive while a newer list still waits for its turn.
void waitForRegistration(HotKeys &keys, QSignalSpy &spy, int count) {
    EXPECT_TRUE(tw::test::waitUntil([&] { return spy.count() >= count && !keys.busy(); }));
}

} // namespace

TEST(HotKeys, OnlyCompleteSettingsAreRegisteredWithTheirModifiers) {
    auto owned = std::make_unique<FakeBackend>();
    FakeBackend *backend = owned.get();
    HotKeys keys(std::move(owned));
    QSignalSpy registered(&keys, &HotKeys::registered);
    keys.setActions(
        {hotKey(HotAction::start, kKeyA, {KeyboardModifier::control, KeyboardModifier::shift}),
         hotKey(HotAction::view, kKeyF7, {}),                            // no modifier
         hotKey(HotAction::mode, std::nullopt, {KeyboardModifier::alt}), // no key
         hotKey(HotAction::tun, kKeyF7, {KeyboardModifier::meta, KeyboardModifier::alt})});
    waitForRegistration(keys, registered, 1);
    ASSERT_EQ(backend->calls.size(), 1u);
    const auto &requests = backend->calls[0];
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].key, 0x00070004u);
    // The modifier set becomes one bit mask, one bit for each modifier.
    EXPECT_EQ(requests[0].modifiers, platform::kHotKeyControl | platform::kHotKeyShift);
    EXPECT_EQ(requests[1].modifiers, platform::kHotKeyMeta | platform::kHotKeyAlt);
    // The id is all that a key press brings back, so two requests in a list must not share one.
    EXPECT_NE(requests[0].id, requests[1].id);
    EXPECT_TRUE(keys.problems().isEmpty());
}

TEST(HotKeys, RefusedKeysAndUnusableModifiersAreReportedAndLogged) {
    auto owned = std::make_unique<FakeBackend>();
    // Set while the test still owns the back end, before HotKeys can call it.
    owned->refuseKey = 0x00070040;
    HotKeys keys(std::move(owned));
    tw::test::LogCapture log;
    QSignalSpy registered(&keys, &HotKeys::registered);
    // One unusable modifier spoils the whole setting: view is refused for fn although alt alone
    // would do. The last setting is sound and shows that its neighbours' refusals don't affect it.
    keys.setActions({hotKey(HotAction::start, kKeyA, {KeyboardModifier::capsLock}),
                     hotKey(HotAction::view, kKeyA, {KeyboardModifier::fn, KeyboardModifier::alt}),
                     hotKey(HotAction::proxy, kKeyF7, {KeyboardModifier::control}),
                     hotKey(HotAction::mode, kKeyA, {KeyboardModifier::control})});
    waitForRegistration(keys, registered, 1);
    // Problems keep the order of the settings, and mode is absent because its key was accepted.
    const QList<HotKeyProblem> expected{
        {HotAction::start, QStringLiteral("caps lock can't be a hot-key modifier")},
        {HotAction::view, QStringLiteral("fn can't be a hot-key modifier")},
        {HotAction::proxy, QStringLiteral("the key combination is taken by another program")}};
    EXPECT_EQ(keys.problems(), expected);
    // The signal carries the same list that problems() returns.
    EXPECT_EQ(registered[0][0].value<QList<HotKeyProblem>>(), expected);
    EXPECT_TRUE(
        log.contains(QStringLiteral("hot key proxy not registered: the key combination is taken")));
}

TEST(HotKeys, APressTriggersItsActionUntilTheListIsReplaced) {
    auto owned = std::make_unique<FakeBackend>();
    FakeBackend *backend = owned.get();
    HotKeys keys(std::move(owned));
    QSignalSpy registered(&keys, &HotKeys::registered);
    QSignalSpy triggered(&keys, &HotKeys::triggered);
    keys.setActions({hotKey(HotAction::view, kKeyA, {KeyboardModifier::control})});
    waitForRegistration(keys, registered, 1);
    // Taken now because idOf looks only at the newest list, and the next setActions replaces this
    // one.
    const std::string oldId = backend->idOf(0x00070004);

    // The back end calls from its own thread.
    std::thread([&] { backend->handler(oldId); }).join();
    // The press may still be queued for this thread when join() returns, so the count is awaited
    // and not read once.
    EXPECT_TRUE(tw::test::waitUntil([&] { return triggered.count() == 1; }));
    EXPECT_EQ(triggered[0][0].value<HotAction>(), HotAction::view);

    keys.setActions({hotKey(HotAction::tun, kKeyF7, {KeyboardModifier::alt})});
    waitForRegistration(keys, registered, 2);
    backend->handler(oldId); // a key of the old list
    // Sent after the stale press: if the second signal carries tun, the stale one was dropped and
    // not merely slow.
    backend->handler(backend->idOf(0x00070040));
    EXPECT_TRUE(tw::test::waitUntil([&] { return triggered.count() == 2; }));
    // Gives a stray third signal the chance to arrive before the exact count is checked.
    tw::test::drainEvents();
    ASSERT_EQ(triggered.count(), 2);
    EXPECT_EQ(triggered[1][0].value<HotAction>(), HotAction::tun);
}

TEST(HotKeys, ListsGivenDuringARegistrationCollapseIntoTheNewest) {
    auto owned = std::make_unique<FakeBackend>();
    FakeBackend *backend = owned.get();
    HotKeys keys(std::move(owned));
    QSignalSpy registered(&keys, &HotKeys::registered);
    // The first list goes to the back end; the second is overtaken by the third before its turn
    // comes. That makes two calls and two signals for three lists.
    keys.setActions({hotKey(HotAction::view, kKeyA, {KeyboardModifier::control})});
    keys.setActions({hotKey(HotAction::mode, kKeyA, {KeyboardModifier::control})});
    keys.setActions({hotKey(HotAction::tun, kKeyA, {KeyboardModifier::control}),
                     hotKey(HotAction::start, kKeyF7, {KeyboardModifier::control})});
    waitForRegistration(keys, registered, 2);
    ASSERT_EQ(backend->calls.size(), 2u);
    // Only the newest list has two settings, so the size tells which one was registered.
    EXPECT_EQ(backend->calls[1].size(), 2u);
}

TEST(HotKeys, AnUnsupportedDesktopIsLoggedAndExposed) {
    // Must stand before HotKeys is made, since the reason is logged before any list is set.
    tw::test::LogCapture log;
    HotKeys keys(std::make_unique<platform::UnsupportedHotKeyBackend>());
    EXPECT_EQ(keys.unsupportedReason(),
              QStringLiteral("global hot keys are not supported on this desktop"));
    EXPECT_TRUE(log.contains(
        QStringLiteral("hot keys: global hot keys are not supported on this desktop")));
    QSignalSpy registered(&keys, &HotKeys::registered);
    // Even with no support the round runs to its end and emits registered, so waiting code isn't
    // left hanging; the setting comes back as a problem with the desktop's reason.
    keys.setActions({hotKey(HotAction::view, kKeyA, {KeyboardModifier::control})});
    waitForRegistration(keys, registered, 1);
    ASSERT_EQ(keys.problems().size(), 1);
    EXPECT_EQ(keys.problems()[0].reason, keys.unsupportedReason());
}
