/*
 * Registers global hot keys through a platform back end and emits triggered() with the action of a
 * pressed key. setActions() stores the wanted list, startNext() gives each usable entry an id and
 * sends the list to a worker thread, and finish() reports refusals on the UI thread and starts any
 * newer list. Presses come in on the back end's thread and are queued to the UI thread, where
 * pressed() looks up the id. m_ids is shared between the worker and the UI thread under
 * m_idsMutex.
 */
#include "shell/hot_keys.h"

#include "common/other.h"
#include "log/common_print.h"
#include "platform/hot_keys.h"

#include <QMetaObject>
#include <QtConcurrent/QtConcurrentRun>

namespace tw {

namespace {

unsigned modifierBits(const OrderedSet<KeyboardModifier> &modifiers) {
    unsigned bits = 0;
    for (KeyboardModifier modifier : modifiers) {
        switch (modifier) {
        case KeyboardModifier::alt:
            bits |= platform::kHotKeyAlt;
            break;
        case KeyboardModifier::capsLock:
            bits |= platform::kHotKeyCapsLock;
            break;
        case KeyboardModifier::control:
            bits |= platform::kHotKeyControl;
            break;
        case KeyboardModifier::fn:
            bits |= platform::kHotKeyFn;
            break;
        case KeyboardModifier::meta:
            bits |= platform::kHotKeyMeta;
            break;
        case KeyboardModifier::shift:
            bits |= platform::kHotKeyShift;
            break;
        }
    }
    return bits;
}

} // namespace

HotKeys::HotKeys(std::unique_ptr<platform::HotKeyBackend> backend, QObject *parent)
    : QObject(parent)
    , m_backend(std::move(backend)) {
    m_worker.setMaxThreadCount(1);
    m_backend->setHandler([this](const std::string &id) {
        // The back end's thread: hand the id to the UI thread; nothing
        // arrives once this object is gone.
        QMetaObject::invokeMethod(
            this, [this, id = QString::fromStdString(id)] { pressed(id); }, Qt::QueuedConnection);
    });
    const QString reason = unsupportedReason();
    if (!reason.isEmpty())
        commonPrint().log(QStringLiteral("hot keys: ") + reason);
}

HotKeys::~HotKeys() {
    // A running job uses both m_backend and this object, so it has to end before either goes away.
    m_worker.waitForDone();
    // The back end's thread ends here, while this object can still take
    // the queued call of a key pressed just now.
    m_backend.reset();
}

QString HotKeys::unsupportedReason() const {
    return QString::fromStdString(m_backend->unsupportedReason());
}

void HotKeys::setActions(const QList<HotKeyAction> &actions) {
    // Only the latest list is kept: if B and then C arrive while A is being registered, C replaces
    // B and B is never sent.
    m_pending = actions;
    if (!m_busy)
        startNext();
}

void HotKeys::startNext() {
    if (!m_pending)
        return;
    const QList<HotKeyAction> actions = *std::exchange(m_pending, std::nullopt);
    std::vector<platform::HotKeyRequest> requests;
    std::map<QString, HotAction> ids;
    for (const HotKeyAction &action : actions) {
        // An action without a key or without modifiers is left out and not reported as a problem.
        // If none remain, the back end still gets the empty list.
        if (!action.key || action.modifiers.isEmpty())
            continue;
        // New ids for each list, so a late press from an older list finds no match once m_ids has
        // been replaced.
        const QString id = other::uuidV4();
        ids[id] = action.action;
        requests.push_back({id.toStdString(), static_cast<std::uint32_t>(*action.key),
                            modifierBits(action.modifiers)});
    }
    m_busy = true;
    (void)QtConcurrent::run(&m_worker, [this, requests, ids] {
        const std::vector<platform::HotKeyRefusal> refused = m_backend->replaceAll(requests);
        QList<HotKeyProblem> problems;
        for (const platform::HotKeyRefusal &refusal : refused) {
            const auto found = ids.find(QString::fromStdString(refusal.id));
            if (found != ids.end())
                problems.append({found->second, QString::fromStdString(refusal.reason)});
        }
        {
            std::lock_guard lock(m_idsMutex);
            m_ids = ids;
        }
        // Queued, so that m_busy, m_pending and m_problems are touched on the UI thread alone and
        // need no lock.
        QMetaObject::invokeMethod(
            this, [this, problems] { finish(problems); }, Qt::QueuedConnection);
    });
}

void HotKeys::finish(const QList<HotKeyProblem> &problems) {
    // Cleared before the signal, so a slot that calls setActions() starts its list at once;
    // startNext() below then finds nothing pending.
    m_busy = false;
    m_problems = problems;
    for (const HotKeyProblem &problem : problems)
        commonPrint().log(QStringLiteral("hot key %1 not registered: %2")
                              .arg(enumName(problem.action), problem.reason));
    emit registered(problems);
    startNext();
}

void HotKeys::pressed(const QString &id) {
    // The action is copied under the lock and emitted after it, so a slow slot doesn't keep the
    // worker from replacing m_ids.
    std::optional<HotAction> action;
    {
        std::lock_guard lock(m_idsMutex);
        const auto found = m_ids.find(id);
        if (found != m_ids.end())
            action = found->second;
    }
    // A key of a list replaced meanwhile does nothing.
    if (action)
        emit triggered(*action);
}

} // namespace tw
