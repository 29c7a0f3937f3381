#pragma once

// YAML merge keys ("<<: *base") resolved as the engine resolves them when it
// reads a configuration: the mapping's own keys win over merged ones, and of
// several merged mappings ("<<: [*a, *b]") the earlier wins; a merged mapping
// has its own merge keys resolved first. Subscriptions share settings between
// proxies and groups this way, so whatever reads a configuration as the
// engine would must resolve them.
//
// Reading through these builds no new nodes (except withMergeKeysResolved):
// yaml-cpp copies a whole document's node table into every node made beside
// it, so resolving a large subscription entry by entry into new nodes would
// take quadratic time.
//
// Qt-free (yaml-cpp only): the engine stand-in (tools/engine_standin) reads
// configurations with it too.

#include <yaml-cpp/yaml.h>

#include <string>
#include <utility>
#include <vector>

namespace tw {

// The entries of a mapping as the engine reads it: its own (merge keys left
// out) in their order, then what its merged mappings add. Empty for a node
// that is not a mapping. `hadMerge`, when given, tells whether the mapping
// had a merge key.
std::vector<std::pair<YAML::Node, YAML::Node>> mergedEntries(const YAML::Node &mapping,
                                                             bool *hadMerge = nullptr);

// The value of `key` in a mapping as the engine reads it; an undefined node
// (false as a condition) when the mapping, merged ones included, lacks it.
YAML::Node mergedValue(const YAML::Node &mapping, const std::string &key);

// The mapping's entries (mergedEntries) as a new mapping; deeper mappings
// stay as written. A node that is not a mapping comes back as it is.
YAML::Node withMergeKeysResolved(const YAML::Node &mapping, bool *hadMerge = nullptr);

} // namespace tw
