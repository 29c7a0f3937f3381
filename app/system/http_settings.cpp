/*
 * Decides for each request whether it goes through the local engine or directly. A query reaches
 * RuleProxyFactory, which asks its provider for the current state, lets handleFindProxy() turn URL
 * and state into a rule text, and has proxyForRule() turn that text into a Qt proxy. Factories
 * made by HttpOverrides hold no state of their own: they go through currentState() to the shared
 * ProxyRuleSource, so a provider set later also reaches factories already handed out.
 */
#include "system/http_settings.h"

#include "base/process_wide.h"
#include "log/common_print.h"

#include <QNetworkProxyQuery>
#include <QStringList>
#include <QtGlobal>

namespace tw {

namespace {

const QStringList &directHosts() {
    static const QStringList hosts{QStringLiteral("127.0.0.1")};
    return hosts;
}

} // namespace

QString handleFindProxy(const QUrl &url, const ProxyRuleState &state) {
    if (directHosts().contains(url.host()))
        return QStringLiteral("DIRECT");
    // Query, fragment and user info can carry tokens or passwords, so they are cut off before the
    // URL is logged.
    const QUrl shown =
        url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    commonPrint().log(QStringLiteral("find %1 proxy:%2")
                          .arg(shown.toString(), state.engineRunning ? QStringLiteral("true")
                                                                     : QStringLiteral("false")));
    if (state.engineRunning)
        return QStringLiteral("PROXY localhost:") + QString::number(state.mixedPort);
    return QStringLiteral("DIRECT");
}

QNetworkProxy proxyForRule(const QString &rule) {
    static const QString prefix = QStringLiteral("PROXY ");
    if (!rule.startsWith(prefix))
        return QNetworkProxy(QNetworkProxy::NoProxy);
    const QString target = rule.mid(prefix.size());
    // For "PROXY localhost:7890" the target is "localhost:7890", the colon is at 9 and the port is
    // 7890. Without a colon the index is -1, and with an empty host it is 0; both are refused
    // below and mean no proxy.
    const auto colon = target.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const int port = target.mid(colon + 1).toInt(&ok);
    // The range check comes before the cast to quint16, where 65536 would otherwise wrap to 0.
    if (colon <= 0 || !ok || port <= 0 || port > 65535)
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return QNetworkProxy(QNetworkProxy::HttpProxy, target.left(colon), static_cast<quint16>(port));
}

QString packageUa(const QString &version) {
    return QStringLiteral("Veltrane/v%1 clash-verge Platform/windows").arg(version);
}

QString helperClientUa() {
    return QStringLiteral("Mozilla/5.0 (QtNetwork/%1) Lanternfly")
        .arg(QString::fromLatin1(qVersion()));
}

RuleProxyFactory::RuleProxyFactory(ProxyRuleStateProvider provider)
    : m_provider(std::move(provider)) {}

QList<QNetworkProxy> RuleProxyFactory::queryProxy(const QNetworkProxyQuery &query) {
    const ProxyRuleState state = m_provider ? m_provider() : ProxyRuleState{};
    return {proxyForRule(handleFindProxy(query.url(), state))};
}

void ProxyRuleSource::setProvider(ProxyRuleStateProvider provider) {
    QMutexLocker lock(&m_mutex);
    m_provider = std::move(provider);
}

ProxyRuleState ProxyRuleSource::current() const {
    ProxyRuleStateProvider provider;
    {
        QMutexLocker lock(&m_mutex);
        provider = m_provider;
    }
    // Asked outside the lock: the provider may take its own.
    return provider ? provider() : ProxyRuleState{};
}

ProxyRuleSource &proxyRuleSource() {
    return ProcessWide<ProxyRuleSource>::get();
}

void HttpOverrides::install(ProxyRuleStateProvider provider) {
    // The provider is set before the factory, so the first request that asks the factory already
    // finds it.
    proxyRuleSource().setProvider(std::move(provider));
    // Qt takes ownership of the factory.
    QNetworkProxyFactory::setApplicationProxyFactory(
        new RuleProxyFactory([] { return HttpOverrides::currentState(); }));
}

ProxyRuleState HttpOverrides::currentState() {
    // The pointer is checked because the source may be gone; the default state then makes requests
    // go direct.
    const ProxyRuleSource *source = ProcessWide<ProxyRuleSource>::find();
    return source ? source->current() : ProxyRuleState{};
}

std::unique_ptr<QNetworkProxyFactory> HttpOverrides::makeFactory() {
    return std::make_unique<RuleProxyFactory>([] { return HttpOverrides::currentState(); });
}

} // namespace tw
