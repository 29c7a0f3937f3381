#pragma once

// A large engine profile made up at run time (no big files in the
// repository): proxies of several kinds spread over five regions, each region
// a selector and a url-test group, an "Auto" url-test over all proxies and a
// "Proxy" selector over the groups.

#include <string>

namespace tw::bench {

std::string generateProfile(int proxyCount);

} // namespace tw::bench
