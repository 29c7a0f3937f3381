#pragma once

// A large engine profile made up at run time (no big files in the
// repository): proxies of several kinds spread over five regions, each region
// a selector and a url-test group, an "Auto" url-test over all proxies and a
// "Proxy" selector over the groups.

#include <string>

namespace tw::bench {

// With `selectorOfAll`, also a selector group of that name over every proxy,
// first among the groups (the group a customer picks any server in).
std::string generateProfile(int proxyCount, const std::string &selectorOfAll = {});

} // namespace tw::bench
