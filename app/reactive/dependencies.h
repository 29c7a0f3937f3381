#pragma once

// The sources one derived state read during its last computation, each
// watched whole (any new version counts) or through a projection (only a
// projected value that differs counts).

#include <cstdint>
#include <memory>
#include <vector>

namespace tw::reactive {

class Node;

struct ProjectionBase {
    virtual ~ProjectionBase() = default;
    // Whether the projection of the source's current value equals the one seen.
    virtual bool unchanged() = 0;
};

class Dependencies {
public:
    struct Entry {
        std::shared_ptr<Node> source;
        std::uint64_t seenVersion = 0;
        std::unique_ptr<ProjectionBase> projection; // none: watched whole
    };

    explicit Dependencies(Node &owner)
        : m_owner(owner) {}
    ~Dependencies();
    Dependencies(const Dependencies &) = delete;
    Dependencies &operator=(const Dependencies &) = delete;

    // Records a source (already up to date) and registers the owner with it.
    void add(std::shared_ptr<Node> source, std::unique_ptr<ProjectionBase> projection);
    // Brings the sources up to date in order; true at the first that changed.
    bool refreshAndCheckChanged();
    // Hands the list over; its sources stay registered until release().
    std::vector<Entry> take();
    // Unregisters the owner from the given (earlier) sources.
    void release(std::vector<Entry> &entries);
    // Puts an earlier list back in place of the current one.
    void restore(std::vector<Entry> entries);
    std::size_t size() const { return m_entries.size(); }

private:
    Node &m_owner;
    std::vector<Entry> m_entries;
};

} // namespace tw::reactive
