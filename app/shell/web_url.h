#pragma once

// The one rule for addresses that come from outside content (app links,
// release notes, update download addresses): only http and https are opened
// or imported; anything else is logged and refused.

#include <QString>

class QUrl;

namespace tw {

bool isWebUrl(const QUrl &url);

// Opens the address in the default browser when it is a web address; logs
// and refuses anything else (the log names `what`). False when refused or
// the system could not open it.
bool openWebUrl(const QUrl &url, const QString &what);

} // namespace tw
