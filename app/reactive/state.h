#pragma once

// A value holder. set() stores the new value and, only when it differs from
// the held one (reactive/equality.h), raises the version: every state derived
// from it reads the new value at once, and its listeners are told when the
// outermost batch ends.

#include "reactive/readable.h"

#include <memory>

namespace tw::reactive {

template <class T> class State : public Readable<T> {
public:
    State(std::shared_ptr<Context> context, T initial = T{})
        : Readable<T>(std::move(context))
        , m_value(std::move(initial)) {}

    static std::shared_ptr<State> create(std::shared_ptr<Context> context, T initial = T{}) {
        return std::make_shared<State>(std::move(context), std::move(initial));
    }

    // True when the value really changed.
    bool set(T next) {
        TW_ASSERT_UI_THREAD();
        if (valueEquals(m_value, next))
            return false;
        Batch batch(*this->context());
        m_value = std::move(next);
        this->valueChanged();
        return true;
    }

protected:
    const T &peek() override { return m_value; }

private:
    T m_value;
};

} // namespace tw::reactive
