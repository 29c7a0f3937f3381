/*
 * Sends engine operations through the handler interface and turns the reply texts into records. A
 * call becomes a request with a time-out, the coroutine waits for the reply text, and the text is
 * then read into a record: proxies, connections and the provider list on a worker, the small
 * replies where the coroutine resumes. The geo-data files have to be in the home folder before the
 * engine is initialised, so init() runs initGeo() first. Operations that give the caller no result
 * go to spawnLogged. An unanswered request gives its time-out hook's text or else an empty one,
 * which the traffic and provider methods test for before they parse.
 */
#include "clash/clash_core.h"

#include "base/process_wide.h"

#include "clash/action_wire.h"
#include "clash/clash_handler_interface.h"
#include "clash/clash_service.h"
#include "clash/connections_reader.h"
#include "clash/ordered_json_reader.h"
#include "common/atomic_file.h"
#include "common/off_thread.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "models/clash_runtime.h"
#include "models/core.h"
#include "models/core_state.h"
#include "models/external_provider.h"
#include "models/traffic.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <exception>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace tw {

namespace {

using Timeouts = ClashCoreTimeouts;

// Throws on text that is not valid JSON, an empty one included, so a caller whose request may end
// without an answer has to test for empty first.
Json parseReply(const QString &text) {
    return Json::parse(toStd(text));
}

// The editor and the profile import show this text to the customer.
QString noAnswerText(std::chrono::milliseconds timeout) {
    // Rounded up, so that a part of a second still counts: 1500 ms gives 2, 30000 ms gives 30, and
    // a short time-out is not shown as 0.
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(timeout);
    return appLocalizations().engineNoAnswerWithin(seconds.count());
}

// Built on the first call and only read afterwards. The set-up of a local static is guarded by the
// language, which matters because buildProxyGroups() runs on workers.
const QList<QString> &groupKinds() {
    static const QList<QString> kinds = [] {
        QList<QString> names;
        for (GroupType t : enumValues<GroupType>())
            names.append(enumJsonName(t));
        return names;
    }();
    return kinds;
}

} // namespace

// initGeo() uses a name both for the source in the assets folder and for the target in the home
// folder, so the spelling has to fit both.
QList<QString> geoDataFileNames() {
    return {QStringLiteral("geoip.metadb"), QStringLiteral("GeoIP.dat"),
            QStringLiteral("GeoSite.dat"), QStringLiteral("ASN.mmdb")};
}

// Indexes the entries by name, then walks GLOBAL's list in its order. Say GLOBAL lists A, n1 and
// B, where A is a group listing n1 and "gone", n1 is a plain node, and B and "gone" have no entry:
// the result is GLOBAL with members A and n1, then A with member n1. An empty text, a JSON null
// and an empty object give an empty list instead of an exception.
QList<Group> buildProxyGroups(const QString &replyText) {
    if (replyText.isEmpty())
        return {};
    const std::string text = toStd(replyText);
    const Json proxies = readOrderedJson(text);
    if (proxies.is_null())
        return {};
    if (!proxies.is_object())
        throw JsonReadError(JsonReadError::Kind::WrongType, "proxies: the reply is not an object");
    if (proxies.empty())
        return {};

    // One pass over the entries; every look-up after it takes constant time.
    // For a name sent twice the last entry counts, as with the usual reader.
    std::unordered_map<std::string_view, const Json *> entries;
    // The keys are views of the names inside `proxies` and the values point at its entries, so
    // `proxies` must stay alive and unchanged for as long as the table is used.
    entries.reserve(proxies.size());
    for (const auto &[name, entry] : proxies.get_ref<const Json::object_t &>())
        entries[name] = &entry;
    // An entry that is null counts as missing, so such a name is dropped as a member too.
    const auto entryOf = [&entries](const std::string &name) -> const Json * {
        const auto it = entries.find(name);
        return it == entries.end() || it->second->is_null() ? nullptr : it->second;
    };

    const Json *global = entryOf("GLOBAL");
    if (!global || !global->is_object())
        throw JsonReadError(JsonReadError::Kind::MissingKey, "proxies: no GLOBAL entry");
    const auto globalAll = global->find("all");
    // The list has to be there but may be empty: the result is then GLOBAL alone, without members.
    if (globalAll == global->end() || !globalAll->is_array())
        throw JsonReadError(JsonReadError::Kind::MissingKey, "proxies: GLOBAL has no \"all\" list");

    // Tells groups from plain nodes by the "type" text. A name without an entry, or an entry
    // without such a text, is simply no group and raises no error.
    const auto isGroup = [&](const std::string &name) {
        const Json *entry = entryOf(name);
        if (!entry || !entry->is_object())
            return false;
        const auto type = entry->find("type");
        return type != entry->end() && type->is_string() &&
               groupKinds().contains(jsonString(*type));
    };

    // Index 0 is reserved for GLOBAL, and the loop below relies on that to exempt it from the
    // filter. List items that are not texts are passed over.
    std::vector<std::string> names{"GLOBAL"};
    for (const Json &name : *globalAll)
        if (name.is_string())
            names.push_back(name.get<std::string>());

    QList<Group> groups;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string &name = names[i];
        // GLOBAL always leads; the group reader rejects it when its kind is
        // not a group kind. Only the names it lists are filtered.
        if (i > 0 && !isGroup(name))
            continue;
        const Json *source = entryOf(name);
        // A copy, because its "all" is replaced below. The original may also be a member of
        // another group, and its own list is still needed as names when its turn comes.
        Json entry = source ? *source : Json::object();
        // Gathered apart from the entry: writing into "all" directly would change the list while
        // the loop reads it.
        Json members = Json::array();
        const auto all = entry.find("all");
        if (all != entry.end() && all->is_array()) {
            for (const Json &member : *all) {
                if (!member.is_string())
                    continue;
                // The member's entry goes in as it was received. A member that is itself a group
                // keeps plain names in its own "all", so the expansion is one level deep and
                // groups that list each other cannot loop.
                if (const Json *memberEntry = entryOf(member.get<std::string>()))
                    members.push_back(*memberEntry);
            }
        }
        // Also set when the entry had no list, so the group reader finds an array in either case.
        entry["all"] = std::move(members);
        groups.append(fromJson<Group>(entry));
    }
    return groups;
}

// Keeps a reference and does not own the interface, which must outlive this object.
ClashCore::ClashCore(ClashHandlerInterface &clashInterface)
    : m_interface(clashInterface) {}

QCoro::Task<bool> ClashCore::preload() {
    return m_interface.preload();
}

QCoro::Task<void> ClashCore::initGeo(const QString &assetsDataDir, const QString &homeDir) {
    // File copies of several megabytes stay off the UI thread.
    auto future = QtConcurrent::run([assetsDataDir, homeDir]() -> QString {
        // mkpath also succeeds when the folder already exists, so a repeated start passes here.
        if (!QDir().mkpath(homeDir))
            return QStringLiteral("Cannot create the engine folder %1").arg(homeDir);
        // Failures are gathered instead of ending the loop: one unreadable file does not keep the
        // others from being copied, and the final message names each file that failed.
        QStringList failures;
        for (const QString &name : geoDataFileNames()) {
            const QString target = QDir(homeDir).filePath(name);
            if (QFileInfo::exists(target))
                continue;
            QFile asset(QDir(assetsDataDir).filePath(name));
            if (!asset.open(QIODevice::ReadOnly)) {
                failures << QStringLiteral("%1: %2").arg(name, asset.errorString());
                continue;
            }
            // Written whole or not at all: a half-copied file would count as
            // present at the next start.
            const QByteArray bytes = asset.readAll();
            // The read error is tested before the write, because readAll() reports a failure only
            // by returning fewer bytes. Without the test a short file would be written and then be
            // taken as present.
            const QString failure = asset.error() != QFileDevice::NoError
                                        ? asset.errorString()
                                        : writeFileAtomically(target, bytes);
            if (!failure.isEmpty())
                failures << QStringLiteral("%1: %2").arg(name, failure);
        }
        if (failures.isEmpty())
            return {};
        return QStringLiteral("Cannot copy the geo data files: ") +
               failures.join(QStringLiteral("; "));
    });
    // The worker hands its outcome back as text, empty for success. Logging and throwing happen
    // here, after the coroutine has resumed.
    const QString error = co_await future;
    if (!error.isEmpty()) {
        commonPrint().log(error);
        throw std::runtime_error(error.toStdString());
    }
}

// A failed copy throws out of the first wait, so the engine is not asked to initialise without its
// files. `homeDir` is a reference that is read again after that wait: the caller has to keep the
// string alive until then.
QCoro::Task<bool> ClashCore::init(const QString &homeDir, const QString &assetsDataDir) {
    // Tasks in this file get a name before they are awaited; getDelay() tells why.
    auto initialisingGeo = initGeo(assetsDataDir, homeDir);
    co_await initialisingGeo;
    auto initialising = m_interface.init(homeDir, Timeouts::standard);
    co_return co_await initialising;
}

QCoro::Task<bool> ClashCore::isInit() {
    return m_interface.isInit();
}

QCoro::Task<bool> ClashCore::setState(const CoreState &state) {
    return m_interface.setState(jsonText(state));
}

// Not a coroutine: the parameters are turned into the request line before this returns, so they
// need not outlive the call. The hook's text comes back as the result, so a missing answer reads
// as an error and not as the "" of success.
QCoro::Task<QString> ClashCore::updateConfig(const UpdateConfigParams &params) {
    return m_interface.invoke<QString>(ActionMethod::updateConfig, paramsData(params),
                                       Timeouts::updateConfig,
                                       [] { return noAnswerText(Timeouts::updateConfig); });
}

// The request is built on the calling thread, which suits short texts; validateConfigUtf8() is the
// way for large ones.
QCoro::Task<QString> ClashCore::validateConfig(const QString &text) {
    return m_interface.invoke<QString>(ActionMethod::validateConfig, Json(toStd(text)),
                                       Timeouts::standard,
                                       [] { return noAnswerText(Timeouts::standard); });
}

// The id is made first because two places need the same one: the line built on the worker and the
// table of open requests that invokeLine() fills.
QCoro::Task<QString> ClashCore::validateConfigUtf8(QByteArray utf8) {
    // A subscription of megabytes: its JSON text (every byte looked at for
    // escapes) is made on a worker, and only the finished line is handed to
    // the link here.
    const RequestId id = makeRequestId(ActionMethod::validateConfig);
    auto building = runOffThread([utf8 = std::move(utf8), id]() mutable {
        Json text(std::string(utf8.constData(), size_t(utf8.size())));
        // The JSON value holds its own copy by now. Letting go of the bytes here means that they
        // do not take up memory beside it while the line is built.
        utf8 = QByteArray();
        // The same fields as invoke<QString>() would write, with "" as the default value.
        return actionLine(ActionMethod::validateConfig, text, Json(""), id.text());
    });
    QByteArray line = co_await building;
    std::function<QString()> onTimeout = [] { return noAnswerText(Timeouts::standard); };
    // The time-out starts only now, when the request is opened, so the time spent building the
    // line does not count against it.
    auto asking = m_interface.invokeLine<QString>(id, std::move(line), Timeouts::standard,
                                                  std::move(onTimeout));
    co_return co_await asking;
}

// No time-out hook is given: a missing answer arrives as an empty text and ends as an empty list,
// like an empty reply.
QCoro::Task<QList<Group>> ClashCore::getProxiesGroups() {
    auto gettingProxies = m_interface.getProxies(Timeouts::getProxies);
    const QString reply = co_await gettingProxies;
    auto decoding = runOffThread([reply] { return buildProxyGroups(reply); });
    co_return co_await decoding;
}

QCoro::Task<QString> ClashCore::changeProxy(const ChangeProxyParams &params) {
    return m_interface.changeProxy(jsonText(params));
}

// The hook answers with the JSON text of a Delay, so a real reply and a time-out pass through the
// same decoding at the end. The reference parameters are read only before the wait.
QCoro::Task<Delay> ClashCore::getDelay(const QString &testUrl, const QString &proxyName) {
    DelayTestParams request;
    request.proxyName = proxyName;
    request.testUrl = testUrl;
    // No reply in time: no delay (-1) for this proxy and URL.
    Delay none;
    none.name = proxyName;
    none.url = testUrl;
    none.value = -1;
    // Named before the co_await: GCC 12 may destroy a lambda (or another
    // temporary with a destructor) written inside the expression twice.
    std::function<QString()> onTimeout = [noneText = jsonText(none)] { return noneText; };
    const QString requestText = jsonText(request);
    auto reply = m_interface.asyncTestDelay(requestText, Timeouts::getDelay, std::move(onTimeout));
    const QString replyText = co_await reply;
    co_return fromJson<Delay>(parseReply(replyText));
}

QCoro::Task<QList<Connection>>
ClashCore::getConnections(std::shared_ptr<ConnectionsReader> reader) {
    // This reply comes as the engine's UTF-8 and is moved into the worker, without a detour
    // through QString.
    auto gettingConnections = m_interface.getConnections();
    std::string reply = co_await gettingConnections;
    // The worker's lambda shares ownership of the reader, so a page that goes away during the
    // decoding does not take the reader with it.
    if (!reader)
        reader = std::make_shared<ConnectionsReader>();
    // Thousands of connections a second: decoded on a worker.
    auto decoding = runOffThread(
        [reply = std::move(reply), reader = std::move(reader)] { return reader->read(reply); });
    co_return co_await decoding;
}

// Returns without waiting, and the caller learns no outcome. The same holds for the other
// operations here that go to spawnLogged.
void ClashCore::closeConnections() {
    spawnLogged(ignoringResult(m_interface.closeConnections()), QStringLiteral("closeConnections"));
}

void ClashCore::closeConnection(const QString &id) {
    spawnLogged(ignoringResult(m_interface.closeConnection(id)), QStringLiteral("closeConnection"));
}

// An empty reply, which is also what a time-out gives, means no providers. If one item cannot be
// read, the exception ends the whole list, not just that item.
QCoro::Task<QList<ExternalProvider>> ClashCore::getExternalProviders() {
    auto gettingExternalProviders = m_interface.getExternalProviders();
    const QString reply = co_await gettingExternalProviders;
    if (reply.isEmpty())
        co_return QList<ExternalProvider>();
    auto decoding = runOffThread([reply] {
        const Json list = parseReply(reply);
        if (!list.is_array())
            throw JsonReadError(JsonReadError::Kind::WrongType,
                                "providers: the reply is not a list");
        QList<ExternalProvider> providers;
        for (const Json &item : list)
            providers.append(fromJson<ExternalProvider>(item));
        return providers;
    });
    co_return co_await decoding;
}

// A single provider is small enough to decode without a worker. Empty text, from the engine or
// from a time-out, gives nullopt.
QCoro::Task<std::optional<ExternalProvider>> ClashCore::getExternalProvider(const QString &name) {
    auto gettingExternalProvider = m_interface.getExternalProvider(name);
    const QString reply = co_await gettingExternalProvider;
    if (reply.isEmpty())
        co_return std::nullopt;
    co_return fromJson<ExternalProvider>(parseReply(reply));
}

QCoro::Task<QString> ClashCore::updateGeoData(const UpdateGeoDataParams &params) {
    return m_interface.invoke<QString>(ActionMethod::updateGeoData, paramsData(params),
                                       Timeouts::updateGeoData,
                                       [] { return noAnswerText(Timeouts::updateGeoData); });
}

// A time-out reads as a default Traffic, not as an error. getTotalTraffic() works the same way.
QCoro::Task<Traffic> ClashCore::getTraffic() {
    auto gettingTraffic = m_interface.getTraffic();
    const QString reply = co_await gettingTraffic;
    if (reply.isEmpty())
        co_return Traffic();
    co_return Traffic::fromMap(parseReply(reply));
}

QCoro::Task<Traffic> ClashCore::getTotalTraffic() {
    auto gettingTotalTraffic = m_interface.getTotalTraffic();
    const QString reply = co_await gettingTotalTraffic;
    if (reply.isEmpty())
        co_return Traffic();
    co_return Traffic::fromMap(parseReply(reply));
}

void ClashCore::resetTraffic() {
    spawnLogged(ignoringResult(m_interface.resetTraffic()), QStringLiteral("resetTraffic"));
}

void ClashCore::startLog() {
    spawnLogged(ignoringResult(m_interface.startLog()), QStringLiteral("startLog"));
}

void ClashCore::stopLog() {
    spawnLogged(ignoringResult(m_interface.stopLog()), QStringLiteral("stopLog"));
}

QCoro::Task<ClashCore::ListenerStart> ClashCore::startListener() {
    auto startingListener = m_interface.startListener();
    const std::optional<bool> answer = co_await startingListener;
    // Tested before the value is read: an empty optional means that there was no answer, and it
    // must not be dereferenced.
    if (!answer) {
        commonPrint().log(QStringLiteral("The engine did not answer the listener start in time"));
        co_return ListenerStart::noAnswer;
    }
    if (!*answer) {
        commonPrint().log(QStringLiteral("The engine refused to start its listeners"));
        co_return ListenerStart::refused;
    }
    co_return ListenerStart::started;
}

// The engine's answer is dropped; the task ends once it has come or the request has timed out.
QCoro::Task<void> ClashCore::stopListener() {
    auto stoppingListener = m_interface.stopListener();
    co_await stoppingListener;
}

void ClashCore::requestGc() {
    spawnLogged(ignoringResult(m_interface.forceGc()), QStringLiteral("forceGc"));
}

QCoro::Task<void> ClashCore::shutdown() {
    auto shuttingDown = m_interface.shutdown();
    co_await shuttingDown;
}

ClashCore &clashCore() {
    return ProcessWide<ClashCore>::get();
}

} // namespace tw
