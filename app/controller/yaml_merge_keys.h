#pragma once

// YAML merge keys ("<<: *base") resolved as the engine resolves them when it
// reads a configuration: the mapping's own keys win over merged ones, and of
// several merged mappings ("<<: [*a, *b]") the earlier wins; a merged mapping
// has its own merge keys resolved first. Subscriptions share settings between
// proxies and groups this way, so whatever reads a configuration as the
// engine would must resolve them.
//
// Qt-free (yaml-cpp only): the engine stand-in (tools/engine_standin) reads
// configurations with it too.

#include <yaml-cpp/yaml.h>

namespace tw {

// One mapping with its merge keys resolved; deeper mappings stay as written.
// `hadMerge`, when given, tells whether the mapping had a merge key.
YAML::Node withMergeKeysResolved(const YAML::Node &mapping, bool *hadMerge = nullptr);

// The whole document (or any node) with the merge keys of every mapping at
// every depth resolved. Scalars come through as they are.
YAML::Node withAllMergeKeysResolved(const YAML::Node &node);

} // namespace tw
