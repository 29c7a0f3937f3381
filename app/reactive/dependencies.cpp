/*
 * Ties a derived node to the sources it read: each entry keeps the version seen, which a later
 * check compares, and a recomputation takes the old list out, then releases or restores it.
 */
#include "reactive/dependencies.h"

#include "reactive/node.h"

namespace tw::reactive {

Dependencies::~Dependencies() {
    release(m_entries);
}

void Dependencies::add(std::shared_ptr<Node> source, std::unique_ptr<ProjectionBase> projection) {
    source->addDependent(&m_owner);
    const std::uint64_t version = source->version();
    m_entries.push_back(Entry{std::move(source), version, std::move(projection)});
}

bool Dependencies::refreshAndCheckChanged() {
    for (Entry &entry : m_entries) {
        entry.source->refresh();
        const std::uint64_t version = entry.source->version();
        if (version == entry.seenVersion)
            continue;
        if (entry.projection && entry.projection->unchanged()) {
            // With 4 seen and 6 now but an equal projection, storing 6 spares comparing again
            // until the version moves.
            entry.seenVersion = version;
            continue;
        }
        return true;
    }
    return false;
}

std::vector<Dependencies::Entry> Dependencies::take() {
    return std::exchange(m_entries, {});
}

void Dependencies::release(std::vector<Entry> &entries) {
    for (Entry &entry : entries)
        entry.source->removeDependent(&m_owner);
    entries.clear();
}

void Dependencies::restore(std::vector<Entry> entries) {
    // Registrations are counted, so a source in both lists stays registered.
    release(m_entries);
    m_entries = std::move(entries);
}

} // namespace tw::reactive
