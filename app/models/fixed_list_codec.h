#pragma once

// Lets a record hold a FixedList field: its text form is that of a list, its
// hash follows its identity (as its equality does). Run-time lists are never
// stored, but the record toolkit wants a full codec: a list read back holds
// the items it was given and is bounded to their count.

#include "common/fixed_list.h"
#include "models/json_codec.h"

namespace tw {

template <class V> struct JsonCodec<FixedList<V>> {
    static Json write(const FixedList<V> &list) { return JsonCodec<QList<V>>::write(list.list()); }
    static FixedList<V> read(const Json &j) {
        QList<V> items = JsonCodec<QList<V>>::read(j);
        const qsizetype count = items.size();
        return FixedList<V>(count, std::move(items));
    }
    static QString text(const FixedList<V> &list) { return JsonCodec<QList<V>>::text(list.list()); }
    static size_t hash(const FixedList<V> &list) { return qHash(list); }
};

} // namespace tw
