/*
 * Raises the store's check-IP counter through the shared debouncer, under a single tag.
 */
#include "controller/address_check.h"

#include "common/debouncer.h"
#include "controller/controller_runtime.h"
#include "providers/app_store.h"

#include <QPointer>

namespace tw {

AddressCheck::AddressCheck(const ControllerRuntime &runtime, QObject *parent)
    : QObject(parent)
    , m_runtime(runtime) {}

void AddressCheck::addCheckIpNumDebounce() {
    // The function can run after this object is gone, so it holds a QPointer and does nothing once
    // that is null.
    m_runtime.deps().debouncer.call(
        DebounceTag::addCheckIpNum,
        [self = QPointer<AddressCheck>(this)] {
            if (self)
                self->m_runtime.deps().store.checkIpNum().add();
        },
        m_runtime.deps().timing.debounce);
}

} // namespace tw
