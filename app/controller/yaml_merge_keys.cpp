/*
 * Flattens merge keys by collecting a mapping's own entries first and then adding from the merged
 * mappings whatever is still absent. Recursion applies the same rule to mappings that merge others
 * in turn. The single-key lookup follows the same precedence without building the entry list, and
 * the rebuilt mapping is made from that list.
 */
#include "controller/yaml_merge_keys.h"

#include <set>

namespace tw {

namespace {

const char *const kMergeKey = "<<";

bool isMergeKey(const YAML::Node &key) {
    return key.IsScalar() && key.Scalar() == kMergeKey;
}

// The mappings a merge key's value names, in order: one mapping, or a list
// of them (anything else in it is passed over, as the engine does).
std::vector<YAML::Node> mergedMappings(const YAML::Node &value) {
    std::vector<YAML::Node> mappings;
    if (value.IsMap()) {
        mappings.push_back(value);
    } else if (value.IsSequence()) {
        for (const YAML::Node &item : value)
            if (item.IsMap())
                mappings.push_back(item);
    }
    return mappings;
}

} // namespace

std::vector<std::pair<YAML::Node, YAML::Node>> mergedEntries(const YAML::Node &mapping,
                                                             bool *hadMerge) {
    if (hadMerge)
        *hadMerge = false;
    std::vector<std::pair<YAML::Node, YAML::Node>> entries;
    if (!mapping.IsMap())
        return entries;
    // Holds the scalar keys already taken; whoever enters a key here first wins.
    std::set<std::string> keys;
    std::vector<YAML::Node> merged;
    // Merged mappings are only noted in this pass, so a merge key written above an own key cannot
    // override it. With a: 1 and b: 2 merged in and a: 3 written below, the result is a: 3, then
    // b: 2.
    for (auto it = mapping.begin(); it != mapping.end(); ++it) {
        if (isMergeKey(it->first)) {
            if (hadMerge)
                *hadMerge = true;
            for (const YAML::Node &source : mergedMappings(it->second))
                merged.push_back(source);
            continue;
        }
        // An own entry with a non-scalar key is kept but not recorded, while the merge pass below
        // drops such entries.
        if (it->first.IsScalar())
            keys.insert(it->first.Scalar());
        entries.emplace_back(it->first, it->second);
    }
    // insert().second is true only for a new key, so own keys and earlier sources keep their
    // values. The recursive call passes no hadMerge, so the flag describes the outer mapping
    // alone.
    for (const YAML::Node &source : merged)
        for (auto &[key, value] : mergedEntries(source))
            if (key.IsScalar() && keys.insert(key.Scalar()).second)
                entries.emplace_back(key, value);
    return entries;
}

YAML::Node mergedValue(const YAML::Node &mapping, const std::string &key) {
    if (mapping.IsMap()) {
        std::vector<YAML::Node> merged;
        for (auto it = mapping.begin(); it != mapping.end(); ++it) {
            if (!it->first.IsScalar())
                continue;
            // An own key ends the search at once, even if a merge key stood before it. Asking for
            // the merge key itself never matches.
            if (it->first.Scalar() == key && key != kMergeKey)
                return it->second;
            if (isMergeKey(it->first))
                for (const YAML::Node &source : mergedMappings(it->second))
                    merged.push_back(source);
        }
        for (const YAML::Node &source : merged)
            if (YAML::Node value = mergedValue(source, key))
                return value;
    }
    return YAML::Node(YAML::NodeType::Undefined);
}

YAML::Node withMergeKeysResolved(const YAML::Node &mapping, bool *hadMerge) {
    if (!mapping.IsMap()) {
        if (hadMerge)
            *hadMerge = false;
        return mapping;
    }
    YAML::Node resolved(YAML::NodeType::Map);
    // force_insert appends without looking for an equal key; the merged entries already hold each
    // added scalar key once.
    for (const auto &[key, value] : mergedEntries(mapping, hadMerge))
        resolved.force_insert(key, value);
    return resolved;
}

} // namespace tw
