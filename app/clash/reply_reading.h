#pragma once

// One line from the engine, read into the reply it carries, apart from the
// link that received it: a line of megabytes (the live connections, a large
// profile's proxies) is read on a worker, its reply handed on by the link in
// the order the lines came. Touches nothing shared, so any thread may call it.

#include "enum/enums.h"
#include "models/qt_json.h"

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <string>

namespace tw {

struct ReadReply {
    // False: the line is skipped, and `problem` says why.
    bool ok = false;
    ActionMethod method = ActionMethod::message;
    Json data; // null when the reply has none
    std::optional<std::string> id;
    QString problem;
};

// The usual reply in one pass; any other line through the JSON parser (its
// invalid UTF-8 replaced when the bytes as they came do not parse) and the
// record reader, which names the fault of a line that is no reply.
ReadReply readReply(QByteArrayView line);
// The same without the one-pass reading: for a line that reading turned down.
ReadReply readReplyParsed(QByteArrayView line);

} // namespace tw
