#pragma once

// The customer-service entry's choice of chat page: the remote
// configuration's "crisp" value as it stands when the customer asks
// (readCurrentConfig), not as it stood when the app started. One choice at
// a time: a second tap while one is under way opens nothing more. Lives as
// the child of the widget that offers the entry; its answer goes nowhere
// once that widget is gone.

#include "pages/chat/chat_choice.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tw {

class ConfigService;
class PageClock;

class ChatEntry : public QObject {
    Q_OBJECT
public:
    // The wait for a fresh configuration runs on a clock `makeClock` makes
    // for the entry (a plain page clock without one).
    ChatEntry(ConfigService *config, const std::function<PageClock *(QObject *owner)> &makeClock,
              QObject *parent = nullptr);

    bool isChoosing() const { return m_choosing; }

    // The choice (a failed one carries its message).
    [[nodiscard]] QCoro::Task<ChatChoice> choose();
    // Chooses and hands the choice to `open`; false (and nothing more) while
    // a choice is under way.
    bool open(std::function<void(const ChatChoice &choice)> open);

private:
    [[nodiscard]] QCoro::Task<void> chooseAndOpen(std::function<void(const ChatChoice &)> open);

    ConfigService *m_config;
    PageClock *m_clock;
    bool m_choosing = false;
};

} // namespace tw
