/*
 * Reads the current configuration, turns its crisp value into a ChatChoice and passes that to the
 * caller's function. open() raises m_choosing and starts chooseAndOpen(), which lowers the flag on
 * success and on failure unless the entry is gone by then.
 */
#include "pages/chat/chat_entry.h"

#include "common/page_clock.h"
#include "l10n/app_localizations.h"
#include "log/spawn_logged.h"
#include "pages/chat/current_config.h"

#include <QPointer>

namespace tw {

ChatEntry::ChatEntry(ConfigService *config, const std::function<PageClock *(QObject *)> &makeClock,
                     QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_clock(makeClock ? makeClock(this) : new PageClock(this)) {}

QCoro::Task<ChatChoice> ChatEntry::choose() {
    QCoro::Task<CurrentConfig> reading = readCurrentConfig(m_config, m_clock);
    const CurrentConfig current = co_await reading;
    // Without a configuration chooseChat() gets nullopt, which differs from a crisp value that is
    // empty.
    const std::optional<QString> value =
        current.config ? std::optional<QString>(current.config->crisp) : std::nullopt;
    co_return chooseChat(value, appLocalizations().noFoundSubscription());
}

bool ChatEntry::open(std::function<void(const ChatChoice &)> open) {
    if (m_choosing)
        return false;
    m_choosing = true;
    spawnLogged(chooseAndOpen(std::move(open)), QStringLiteral("choosing the chat page"));
    return true;
}

QCoro::Task<void> ChatEntry::chooseAndOpen(std::function<void(const ChatChoice &)> open) {
    QPointer<ChatEntry> self(this);
    std::optional<ChatChoice> choice;
    try {
        QCoro::Task<ChatChoice> choosing = choose();
        choice = co_await choosing;
    } catch (...) {
        // Lowered on failure too, or one failed choice would block every later open().
        if (self)
            self->m_choosing = false;
        throw;
    }
    if (!self)
        co_return;
    // Lowered before the call, so `open` may itself start another choice.
    self->m_choosing = false;
    open(*choice);
}

} // namespace tw
