#include "clash/reply_reading.h"

#include "clash/action_wire.h"
#include "common/error_text.h"
#include "models/core.h"

#include <exception>
#include <string_view>

namespace tw {

namespace {

ReadReply skipped(const std::exception_ptr &error) {
    ReadReply read;
    read.problem = describeError(error);
    return read;
}

} // namespace

ReadReply readReply(QByteArrayView line) {
    if (auto reply = readReplyLine(std::string_view(line.data(), std::size_t(line.size())))) {
        ReadReply read;
        read.ok = true;
        read.method = reply->method;
        read.data = std::move(reply->data);
        if (reply->id)
            read.id = std::string(*reply->id);
        return read;
    }
    return readReplyParsed(line);
}

ReadReply readReplyParsed(QByteArrayView line) {
    ReadReply read;
    Json json;
    try {
        // The bytes as they came; blanks around the value are allowed.
        json = Json::parse(line.begin(), line.end());
    } catch (const Json::parse_error &) {
        // Invalid UTF-8 (which becomes replacement characters) or blanks the
        // parser does not know: the text round trip.
        const QByteArray text = QString::fromUtf8(line).trimmed().toUtf8();
        try {
            json = Json::parse(text.cbegin(), text.cend());
        } catch (...) {
            return skipped(std::current_exception());
        }
    }
    if (const auto reply = readReplyFields(json)) {
        read.ok = true;
        read.method = reply->method;
        if (reply->data)
            read.data = *reply->data;
        if (reply->id)
            read.id = std::string(*reply->id);
        return read;
    }
    // Not a plain reply: the record reader decides, and names the fault.
    try {
        const auto result = fromJson<ActionResult>(json);
        read.ok = true;
        read.method = result.method;
        read.data = result.data;
        if (result.id)
            read.id = result.id->toStdString();
    } catch (...) {
        return skipped(std::current_exception());
    }
    return read;
}

} // namespace tw
