#pragma once

// The home shell's eight pages as data: label, description key, icon name,
// whether the page stays alive while another shows, and where it is offered
// (navigation bar on mobile or desktop layouts, the "more" tools list). The
// rows carry no view: the widget layer's Navigation (ui_support/navigation.h)
// adds each page's builder to these rows, and the shell finds a page's view
// by its label.

#include "models/common_records.h"

#include <QList>

namespace tw {

// A new list in the shell's order: dashboard, profiles, requests,
// connections, resources, logs, plans, profile. Logs are offered (desktop and
// "more") only when openLogs is set.
QList<NavigationItem> navigationTable(bool openLogs = false);

} // namespace tw
