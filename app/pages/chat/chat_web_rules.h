#pragma once

// What the chat web view lets through. Pages: only the provider's own pages
// (https, or http on this machine) load in the view; other web links open in
// the default browser; everything else (files, custom schemes) is refused.
// Requests of a page (scripts, frames, sockets): https and wss anywhere,
// http and ws only to this machine, nothing else.

#include <QList>
#include <QUrl>

namespace tw {

enum class NavigationVerdict { load, openOutside, refuse };

// `mainFrame` false for a frame inside the page: those never open outside.
NavigationVerdict judgeNavigation(const QUrl &url, const QList<QUrl> &providerOrigins,
                                  bool mainFrame);

bool isRequestAllowed(const QUrl &url);

// Whether `url` lies on one of the origins (scheme, host and port alike).
bool isOnOrigin(const QUrl &url, const QList<QUrl> &origins);

} // namespace tw
