#pragma once

// The one rule for addresses that come from outside content (app links,
// release notes, update download addresses): only http and https are opened
// or imported; anything else is logged and refused.

#include <QString>

#include <QCoro/QCoroTask>

class QUrl;
class QWidget;

namespace tw {

bool isWebUrl(const QUrl &url);

// Opens the address in the default browser when it is a web address; logs
// and refuses anything else (the log names `what`). False when refused or
// the system could not open it.
bool openWebUrl(const QUrl &url, const QString &what);

// Asks first: the message dialog titled "External link" shows the address
// with the buttons Cancel and Go; only Go opens it (openWebUrl). True when it
// was opened. A page's own outside links go through here.
[[nodiscard]] QCoro::Task<bool> openUrl(const QWidget *from, QString url);

} // namespace tw
