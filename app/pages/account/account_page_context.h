#pragma once

// What the account pages need besides their controllers' services: the
// store (language and theme menus), the route table and the window's
// transient messages. The application makes one and registers the pages with
// it (registerAccountPages).

#include "pages/account/account_services.h"

#include <QString>

#include <functional>

class QWidget;

namespace tw {

class AppStore;

struct AccountPageContext {
    AccountServices services;
    AppStore *store = nullptr;
    // Pushes a route over the page (register, reset).
    std::function<void(QWidget *from, const QString &route)> push;
    // A transient message at the bottom of the window; shows before "/home".
    std::function<void(QWidget *from, const QString &text)> showMessage;
    // The customer-service chat, with no account or subscription yet.
    std::function<void(QWidget *from)> openCustomerService;
};

} // namespace tw
