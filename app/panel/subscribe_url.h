#pragma once

#include <QString>

#include <optional>

namespace tw {

// Moves a subscription URL onto the panel host in use: the base address's
// scheme (the URL's own when the base has none), host and port, with the
// URL's own path, query and fragment. The URL comes back unchanged when it is
// empty, when there is no base address or it has no host, and when either
// does not parse (logged). `baseUrl` is the panel client's base address
// (apiService().baseUrl()).
QString replaceSubscribeUrlDomain(const QString &url, const std::optional<QString> &baseUrl);

} // namespace tw
