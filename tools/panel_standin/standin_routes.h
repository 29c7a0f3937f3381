#pragma once

#include "standin_hooks.h"
#include "standin_store.h"

#include <httplib.h>

#include <functional>

namespace standin {

using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;

// Registers a route whose requests are logged and may be answered by a
// scripted override first.
void addRoute(httplib::Server &server, Hooks &hooks, const std::string &method,
              const std::string &path, Handler handler);

// The panel's REST interface under "/api/v1".
void installPanelRoutes(httplib::Server &server, Store &store, Hooks &hooks);
// POST /__admin/guest: the guest rules that "/guest/comm/config" serves and
// registration enforces (a reset restores the defaults).
void installGuestAdminRoute(httplib::Server &server, Store &store);
// POST /__admin/account (the demo account's plan, traffic, expiry and
// balance) and POST /__admin/seed (a generated catalogue of N plans).
void installShopAdminRoutes(httplib::Server &server, Store &store, const std::string &demoEmail);

// Remote configuration, DNS-over-HTTPS TXT answers, update manifest,
// subscription download and the payment page.
void installDistributionRoutes(httplib::Server &server, Store &store, Hooks &hooks);

// Pages that play the chat providers, a hostile page and the route their
// scripts report to (registered before the catch-all of the distribution).
void installChatRoutes(httplib::Server &server, Hooks &hooks);

// "/__admin/order" and "/__admin/seed".
void installShopRoutes(httplib::Server &server, Store &store);

void sendJson(httplib::Response &res, int status, const Json &body);
// The panel's failure body: {"message": text}.
Json messageBody(const std::string &text);

} // namespace standin
