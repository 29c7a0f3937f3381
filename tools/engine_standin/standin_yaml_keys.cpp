#include "standin_yaml_keys.h"

#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace standin {

std::string repeatedKeyError(const YAML::Node &document) {
    // Nodes an alias shares are one node: each is known by where it starts
    // and its kind (a mapping and its first key start at the same place),
    // so a shared mapping is looked at once and a node that contains an
    // alias of itself ends the walk.
    std::set<std::pair<int, int>> seen;
    std::vector<YAML::Node> pending{document};
    while (!pending.empty()) {
        const YAML::Node node = pending.back();
        pending.pop_back();
        if (!node.IsMap() && !node.IsSequence())
            continue;
        if (!seen.emplace(node.Mark().pos, int(node.Type())).second)
            continue;
        std::vector<YAML::Node> inside;
        if (node.IsSequence()) {
            for (const auto &item : node)
                inside.push_back(item);
        } else {
            std::unordered_map<std::string, int> lines;
            for (const auto &entry : node) {
                const YAML::Node &key = entry.first;
                if (key.IsScalar()) {
                    const int line = key.Mark().line + 1;
                    const auto [first, fresh] = lines.emplace(key.Scalar(), line);
                    if (!fresh)
                        return "yaml: line " + std::to_string(line) + ": the key \"" +
                               key.Scalar() + "\" was already given at line " +
                               std::to_string(first->second) + " of the same map";
                }
                inside.push_back(entry.second);
            }
        }
        // In the order they are written.
        pending.insert(pending.end(), inside.rbegin(), inside.rend());
    }
    return {};
}

} // namespace standin
