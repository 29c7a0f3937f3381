#pragma once

// Process-wide HTTP settings: the proxy rule every HTTP request of the app
// follows (through the engine's mixed port while the engine runs, loopback
// always direct), and the app's own User-Agent text.
//
// HttpOverrides::install() sets a QNetworkProxyFactory for the whole process;
// it asks the state provider at each request, so the rule follows the
// engine's state and port as they change. The installed provider is held by
// the process-wide ProxyRuleSource, which the composition root makes. Certificates are verified as
// usual: nothing here relaxes Qt's checks.

#include <QMutex>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace tw {

// What the proxy rule needs of the global state.
struct ProxyRuleState {
    bool engineRunning = false; // AppState.runTime is set
    qint64 mixedPort = 7890;    // the stored engine settings' mixed port
};
using ProxyRuleStateProvider = std::function<ProxyRuleState()>;

// The rule text for one request: "DIRECT" for a host in the direct list
// (nothing logged), else "PROXY localhost:<port>" while the engine runs and
// "DIRECT" otherwise, logged as "find <url without query> proxy:<running>".
QString handleFindProxy(const QUrl &url, const ProxyRuleState &state);

// A rule text as a Qt proxy ("DIRECT" is no proxy).
QNetworkProxy proxyForRule(const QString &rule);

// The app's own User-Agent: "Veltrane/v<version> clash-verge Platform/windows".
QString packageUa(const QString &version);

// The User-Agent of the helper-service client: browser-like with the HTTP
// library's name.
QString helperClientUa();

class RuleProxyFactory : public QNetworkProxyFactory {
public:
    explicit RuleProxyFactory(ProxyRuleStateProvider provider);
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override;

private:
    ProxyRuleStateProvider m_provider;
};

// Holds the installed provider; asked from any thread that makes requests.
class ProxyRuleSource {
public:
    void setProvider(ProxyRuleStateProvider provider);
    // The provider's state, or an engine-stopped state without one.
    ProxyRuleState current() const;

private:
    mutable QMutex m_mutex;
    ProxyRuleStateProvider m_provider;
};

ProxyRuleSource &proxyRuleSource();

class HttpOverrides {
public:
    // Installs the rule for every QNetworkAccessManager of the process. The
    // provider may be asked from any thread that makes requests.
    static void install(ProxyRuleStateProvider provider);
    // The installed provider (an engine-stopped state before install(), and
    // while no ProxyRuleSource lives: a request's proxy query may come from a
    // worker thread while the process is ending).
    static ProxyRuleState currentState();
    // A factory for one manager that follows the installed provider.
    static std::unique_ptr<QNetworkProxyFactory> makeFactory();
};

} // namespace tw
