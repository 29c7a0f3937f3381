#pragma once

// Keys written twice in one mapping. The YAML reader keeps both entries and
// answers the first, while the engine refuses such a configuration: a
// customer's second "port:" or doubled proxy field would otherwise be taken
// silently here and refused by the engine.

#include <yaml-cpp/yaml.h>

#include <string>

namespace standin {

// The refusal of the first key given again in the same mapping, anywhere in
// the document (mappings reached through aliases are looked at once, where
// they are written); "" when there is none.
std::string repeatedKeyError(const YAML::Node &document);

} // namespace standin
