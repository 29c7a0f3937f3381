#include "clash/clash_message.h"

#include "base/process_wide.h"
#include "clash/event_wire.h"

#include "log/common_print.h"
#include "models/clash_runtime.h"
#include "models/core.h"
#include "models/log.h"

#include <QMetaObject>

namespace tw {

void ClashMessage::addListener(AppMessageListener *listener) {
    m_listeners.append(listener);
}

void ClashMessage::removeListener(AppMessageListener *listener) {
    m_listeners.removeOne(listener);
}

ClashMessage::ClashMessage(QObject *parent)
    : QObject(parent)
    , m_clock([] { return std::chrono::steady_clock::now(); }) {}

void ClashMessage::add(std::string text) {
    m_pending.push_back(std::move(text));
    if (std::exchange(m_scheduled, true))
        return;
    QMetaObject::invokeMethod(this, &ClashMessage::dispatchSlice, Qt::QueuedConnection);
}

void ClashMessage::dispatchSlice() {
    // A flood of events read in one go must not hold the window for its whole
    // length: what is left over goes on at the next turn, after the window and
    // the timers had theirs.
    const auto end = m_clock() + kSlice;
    m_scheduled = false;
    while (!m_pending.empty()) {
        std::string text = std::move(m_pending.front());
        m_pending.pop_front();
        dispatch(std::move(text));
        if (!m_pending.empty() && m_clock() >= end) {
            if (!std::exchange(m_scheduled, true))
                QMetaObject::invokeMethod(this, &ClashMessage::dispatchSlice, Qt::QueuedConnection);
            return;
        }
    }
}

void ClashMessage::dispatch(std::string text) {
    if (text.empty())
        return;
    // The listener list as it stands when the event arrives: listeners added
    // by a handler hear from the next event on; one removed by a handler is
    // not called any more.
    const QList<AppMessageListener *> listeners = m_listeners;
    const auto stillListening = [this](AppMessageListener *l) { return m_listeners.contains(l); };
    // Log lines, the flood, without a JSON tree; the rest below.
    if (const auto log = readLogEvent(text)) {
        try {
            for (auto *l : listeners)
                if (stillListening(l))
                    l->onLog(*log);
        } catch (const std::exception &e) {
            commonPrint().log(QStringLiteral("engine event dropped: ") +
                              QString::fromUtf8(e.what()));
        }
        return;
    }
    std::optional<AppMessage> message;
    try {
        message = readMessageEvent(Json(std::move(text)));
    } catch (const std::exception &e) {
        commonPrint().log(QStringLiteral("engine event dropped: ") + QString::fromUtf8(e.what()));
        return;
    }
    if (!message)
        return;
    try {
        switch (message->type) {
        case AppMessageType::log: {
            const Log log = Log::fromJson(message->data);
            for (auto *l : listeners)
                if (stillListening(l))
                    l->onLog(log);
            break;
        }
        case AppMessageType::delay: {
            const Delay delay = fromJson<Delay>(message->data);
            for (auto *l : listeners)
                if (stillListening(l))
                    l->onDelay(delay);
            break;
        }
        case AppMessageType::request: {
            const Connection connection = fromJson<Connection>(message->data);
            for (auto *l : listeners)
                if (stillListening(l))
                    l->onRequest(connection);
            break;
        }
        case AppMessageType::loaded: {
            if (!message->data.is_string())
                throw JsonReadError(JsonReadError::Kind::WrongType,
                                    "loaded: the provider name is not a text");
            const QString name = jsonString(message->data);
            for (auto *l : listeners)
                if (stillListening(l))
                    l->onLoaded(name);
            break;
        }
        }
    } catch (const std::exception &e) {
        commonPrint().log(QStringLiteral("engine event dropped: ") + QString::fromUtf8(e.what()));
    }
}

ClashMessage &clashMessage() {
    return ProcessWide<ClashMessage>::get();
}

} // namespace tw
