#pragma once

// A record field that holds a handle (a shared function, a control) rather
// than a value: it compares and hashes by identity, shows as its address or
// "null", and has no JSON form (written as null; never read).

#include "models/json_codec.h"

#include <memory>

namespace tw {

template <class Handle> struct IdentityCodec {
    static const void *address(const Handle &h) {
        if constexpr (std::is_pointer_v<Handle>)
            return static_cast<const void *>(h);
        else
            return static_cast<const void *>(h.get());
    }
    static Json write(const Handle &) { return Json(nullptr); }
    static Handle read(const Json &) { return Handle{}; }
    static QString text(const Handle &h) {
        const void *p = address(h);
        return p ? QStringLiteral("handle 0x") + QString::number(quintptr(p), 16)
                 : QStringLiteral("null");
    }
    static size_t hash(const Handle &h) { return std::hash<const void *>()(address(h)); }
};

// A list of handles, element by element by identity.
template <class Handle> struct IdentityListCodec {
    static Json write(const QList<Handle> &) { return Json::array(); }
    static QList<Handle> read(const Json &) { return {}; }
    static QString text(const QList<Handle> &list) {
        QString out = QStringLiteral("[");
        for (qsizetype i = 0; i < list.size(); ++i)
            out += (i ? QStringLiteral(", ") : QString()) + IdentityCodec<Handle>::text(list[i]);
        return out + u']';
    }
    static size_t hash(const QList<Handle> &list) {
        size_t h = 0x49;
        for (const auto &item : list)
            h = hashCombine(h, IdentityCodec<Handle>::hash(item));
        return h;
    }
};

} // namespace tw
