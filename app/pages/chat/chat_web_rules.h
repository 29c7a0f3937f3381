#pragma once

// What the chat web view lets through. Pages: only the provider's own pages
// (https, or http on this machine) load in the view; other web links open in
// the default browser, but only when the customer followed them; everything
// else (files, custom schemes) is refused. Requests of a page (scripts,
// frames, sockets): https and wss anywhere, http and ws only to this machine,
// nothing else.

#include <QList>
#include <QUrl>

#include <chrono>
#include <optional>

namespace tw {

enum class NavigationVerdict { load, openOutside, refuse };

// `mainFrame` false for a frame inside the page: those never open outside.
// `byCustomer`: the customer's own click or key led to it; without that a
// page never opens the browser.
NavigationVerdict judgeNavigation(const QUrl &url, const QList<QUrl> &providerOrigins,
                                  bool mainFrame, bool byCustomer);

// The customer's clicks and activating keys on a view, and whether the main
// frame's navigations follow from them. The engine reports a script's
// navigation as a followed link too, so a link counts as the customer's only
// when input came just before it, and each input counts once; a server's
// redirect of such a link counts as well, until the page has loaded.
class CustomerInput {
public:
    using Millis = std::chrono::milliseconds;
    // As long as the engine lets one click open a window.
    static constexpr Millis kLifetime{5000};
    enum class Navigation { followedLink, redirect, other };

    void note(Millis now) { m_inputAt = now; }
    // Whether a navigation of the main frame is the customer's; a followed
    // link uses the input up.
    bool take(Navigation navigation, Millis now);
    // Uses the input up (a window it opened).
    void drop() { m_inputAt.reset(); }
    // The main frame's page has loaded, failed or been left.
    void pageSettled() { m_following = false; }

private:
    std::optional<Millis> m_inputAt;
    bool m_following = false;
};

bool isRequestAllowed(const QUrl &url);

// Whether `url` lies on one of the origins (scheme, host and port alike).
bool isOnOrigin(const QUrl &url, const QList<QUrl> &origins);

} // namespace tw
