#pragma once

// Which address a subscription import downloads.
//
// The panel's subscription addresses name the host the panel had when the
// address was made; when the panel has since moved, the address is moved
// onto the host in use. Only an address whose host is one the panel is known
// by moves: a third party's address keeps its host, so its token never
// reaches the panel.

#include "controller/controller_deps.h"

#include <QString>

#include <optional>

namespace tw {

class ApiService;
class ConfigService;
struct SubscribeInfo;

// Throws ProfileError with a text for the user unless the address is http or
// https with a host.
void checkSubscriptionAddress(const QString &url);

// The address to download for `url`.
QString subscriptionImportAddress(const QString &url, const PanelAddresses &panel);

// The panel's addresses as its client knows them now: the base address, the
// hosts of the last remote configuration and the host of the account's
// subscription address. Any of the three may be missing.
PanelAddresses panelAddressesOf(const ApiService *api, const ConfigService *config,
                                const std::optional<SubscribeInfo> &subscription);

} // namespace tw
