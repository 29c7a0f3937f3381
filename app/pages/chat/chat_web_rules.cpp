/*
 * Decides which pages and requests the chat web view may load. judgeNavigation and
 * isRequestAllowed look only at their arguments, while CustomerInput remembers the last input and
 * whether the current chain of redirects began with it.
 */
#include "pages/chat/chat_web_rules.h"

#include "pages/chat/chat_choice.h"

#include <utility>

namespace tw {

namespace {

int portOf(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https") || scheme == QLatin1String("wss") ? 443 : 80);
}

} // namespace

bool isOnOrigin(const QUrl &url, const QList<QUrl> &origins) {
    for (const QUrl &origin : origins)
        if (url.scheme().compare(origin.scheme(), Qt::CaseInsensitive) == 0 &&
            url.host().compare(origin.host(), Qt::CaseInsensitive) == 0 &&
            portOf(url) == portOf(origin))
            return true;
    return false;
}

NavigationVerdict judgeNavigation(const QUrl &url, const QList<QUrl> &providerOrigins,
                                  bool mainFrame, bool byCustomer) {
    if (url == QUrl(QStringLiteral("about:blank")))
        return NavigationVerdict::load;
    const QString scheme = url.scheme().toLower();
    const bool web = scheme == QLatin1String("https") || scheme == QLatin1String("http");
    if (!web || url.host().isEmpty())
        return NavigationVerdict::refuse;
    // Comes before the browser case, so a provider page stays in the view even when the customer
    // clicked its link.
    if (isSecureWebUrl(url) && isOnOrigin(url, providerOrigins))
        return NavigationVerdict::load;
    return mainFrame && byCustomer ? NavigationVerdict::openOutside : NavigationVerdict::refuse;
}

bool CustomerInput::take(Navigation navigation, Millis now) {
    switch (navigation) {
    case Navigation::followedLink: {
        // The exchange clears the input even if it proves too old, so one click vouches for one
        // link at most. Input at 1000 ms covers a link at 6000 ms but not at 6001 ms.
        const std::optional<Millis> at = std::exchange(m_inputAt, std::nullopt);
        m_following = at && now >= *at && now - *at <= kLifetime;
        return m_following;
    }
    // A redirect inherits the answer of the link before it.
    case Navigation::redirect:
        return m_following;
    case Navigation::other:
        m_following = false;
        return false;
    }
    return false;
}

bool isRequestAllowed(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    if (url.host().isEmpty())
        return false;
    if (scheme == QLatin1String("https") || scheme == QLatin1String("wss"))
        return true;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("ws"))
        return isLoopbackHost(url.host());
    return false;
}

} // namespace tw
