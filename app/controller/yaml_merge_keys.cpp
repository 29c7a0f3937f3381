#include "controller/yaml_merge_keys.h"

#include <vector>

namespace tw {

namespace {

const char *const kMergeKey = "<<";

bool isMergeKey(const YAML::Node &key) {
    return key.IsScalar() && key.Scalar() == kMergeKey;
}

} // namespace

YAML::Node withMergeKeysResolved(const YAML::Node &mapping, bool *hadMerge) {
    if (hadMerge)
        *hadMerge = false;
    if (!mapping.IsMap())
        return mapping;
    YAML::Node resolved(YAML::NodeType::Map);
    std::vector<YAML::Node> merged;
    for (auto it = mapping.begin(); it != mapping.end(); ++it) {
        if (isMergeKey(it->first)) {
            if (hadMerge)
                *hadMerge = true;
            if (it->second.IsMap())
                merged.push_back(withMergeKeysResolved(it->second));
            else if (it->second.IsSequence())
                for (const YAML::Node &item : it->second)
                    if (item.IsMap())
                        merged.push_back(withMergeKeysResolved(item));
            continue;
        }
        resolved.force_insert(it->first, it->second);
    }
    for (const YAML::Node &map : merged)
        for (auto it = map.begin(); it != map.end(); ++it) {
            // Looked up through a const view: a plain look-up would add the key.
            const YAML::Node &view = resolved;
            if (it->first.IsScalar() && !view[it->first.Scalar()])
                resolved.force_insert(it->first, it->second);
        }
    return resolved;
}

YAML::Node withAllMergeKeysResolved(const YAML::Node &node) {
    if (node.IsMap()) {
        const YAML::Node merged = withMergeKeysResolved(node);
        YAML::Node resolved(YAML::NodeType::Map);
        for (auto it = merged.begin(); it != merged.end(); ++it)
            resolved.force_insert(it->first, withAllMergeKeysResolved(it->second));
        return resolved;
    }
    if (node.IsSequence()) {
        YAML::Node resolved(YAML::NodeType::Sequence);
        for (const YAML::Node &item : node)
            resolved.push_back(withAllMergeKeysResolved(item));
        return resolved;
    }
    return node;
}

} // namespace tw
