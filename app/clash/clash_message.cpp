#include "clash/clash_message.h"

#include "base/process_wide.h"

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

void ClashMessage::add(const QString &text) {
    QMetaObject::invokeMethod(
        this, [this, text] { dispatch(text); }, Qt::QueuedConnection);
}

void ClashMessage::dispatch(const QString &text) {
    if (text.isEmpty())
        return;
    std::optional<AppMessage> message;
    try {
        message = readMessageEvent(Json(toStd(text)));
    } catch (const std::exception &e) {
        commonPrint().log(QStringLiteral("engine event dropped: ") + QString::fromUtf8(e.what()));
        return;
    }
    if (!message)
        return;
    // The list as it stands when the event arrives: listeners added by a
    // handler hear from the next event on; one removed by a handler is not
    // called any more.
    const QList<AppMessageListener *> listeners = m_listeners;
    const auto stillListening = [this](AppMessageListener *l) { return m_listeners.contains(l); };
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
