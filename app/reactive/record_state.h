#pragma once

// A record held whole, and states that are slices of one of its fields.
//
// The record is the one copy of the data: a FieldState reads its field from
// the record and writes a new value straight into it, so code that reads the
// whole record right after a set() sees the new value (no separate write-back
// step can be missed). A slice that changes also announces a change of the
// whole record, told to its own listeners when the batch ends.

#include "reactive/readable.h"

#include <functional>
#include <memory>

namespace tw::reactive {

template <class R> class RecordState : public Readable<R> {
public:
    RecordState(std::shared_ptr<Context> context, R initial)
        : Readable<R>(std::move(context))
        , m_value(std::move(initial)) {}

    static std::shared_ptr<RecordState> create(std::shared_ptr<Context> context, R initial) {
        return std::make_shared<RecordState>(std::move(context), std::move(initial));
    }

    // The stored record as it is, without the read hook.
    const R &raw() const { return m_value; }
    R &rawForWrite() { return m_value; }
    // A slice changed its field (inside the slice's batch).
    void touch() { this->valueChanged(); }
    // Runs before each whole-record read: fills in fields kept elsewhere in
    // another form (for example an index that is cheaper to change).
    void setReadHook(std::function<void(R &)> hook) { m_readHook = std::move(hook); }

protected:
    const R &peek() override {
        if (m_readHook)
            m_readHook(m_value);
        return m_value;
    }

private:
    R m_value;
    std::function<void(R &)> m_readHook;
};

template <class R, class T> class FieldState : public Readable<T> {
public:
    FieldState(std::shared_ptr<RecordState<R>> record, T R::*member)
        : Readable<T>(record->context())
        , m_record(std::move(record))
        , m_member(member) {}

    // True when the field really changed.
    bool set(T next) {
        TW_ASSERT_UI_THREAD();
        if (valueEquals(m_record->raw().*m_member, next))
            return false;
        Batch batch(*this->context());
        m_record->rawForWrite().*m_member = std::move(next);
        this->valueChanged();
        m_record->touch();
        return true;
    }

protected:
    const T &peek() override { return m_record->raw().*m_member; }

private:
    std::shared_ptr<RecordState<R>> m_record;
    T R::*m_member;
};

} // namespace tw::reactive
