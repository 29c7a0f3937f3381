/*
 * Subscribes a callback to the current-page state of a label and ties that state's lifetime to the
 * owner, so that changes keep arriving.
 */
#include "providers/current_page_watch.h"

#include "providers/state_families.h"

#include <QObject>

#include <memory>

namespace tw {

namespace {

// Holds a state for as long as its parent lives.
class StateHolder : public QObject {
public:
    StateHolder(std::shared_ptr<void> state, QObject *parent)
        : QObject(parent)
        , m_state(std::move(state)) {}

private:
    std::shared_ptr<void> m_state;
};

} // namespace

void watchCurrentPage(const StateFamilies &families, PageLabel label, QObject *owner,
                      std::function<void(bool current)> onChange) {
    const StateFamilies::Member<bool> current = families.isCurrentPage(label);
    current->subscribe(owner, [onChange = std::move(onChange)](const bool &now) { onChange(now); },
                       {.fireImmediately = true});
    // Qt deletes this child with its owner, which releases the shared state; no other pointer to
    // it is needed.
    new StateHolder(current, owner);
}

} // namespace tw
