#pragma once

// One log line: the engine's log events and the app's own lines share it.
//
// A Log is a plain value with identity: copies of one Log are the same line,
// two lines made separately are never equal, whatever they hold.

#include "common/date_time.h"
#include "enum/enums.h"
#include "models/record.h"

#include <optional>

namespace tw {

class Log {
public:
    // dateTime is the moment the line is made (for engine lines: when read).
    Log(LogLevel logLevel, std::optional<QString> payload);
    Log(LogLevel logLevel, std::optional<QString> payload, DateTime dateTime);

    LogLevel logLevel() const { return m_logLevel; }
    const std::optional<QString> &payload() const { return m_payload; }
    DateTime dateTime() const { return m_dateTime; }

    // {"LogLevel": "info", "Payload": "..."}; the time is not part of the JSON.
    // A missing or unknown level fails with BadEnum, a non-text payload with WrongType.
    static Log fromJson(const Json &j);
    Json toJson() const;

    // "Log{logLevel: LogLevel.info, payload: x, dateTime: 2024-05-01 13:45:10.123}",
    // the form log exports are written in.
    QString toString() const;

    friend bool operator==(const Log &a, const Log &b) { return a.m_identity == b.m_identity; }
    friend size_t qHash(const Log &log, size_t seed = 0) { return ::qHash(log.m_identity, seed); }

private:
    LogLevel m_logLevel;
    std::optional<QString> m_payload;
    DateTime m_dateTime;
    quint64 m_identity;
};

// "2024-05-01 13:45:10.123" (and three more digits when microseconds are set).
QString logTimeText(const DateTime &dateTime);

template <> struct JsonCodec<Log> {
    static Json write(const Log &log) { return log.toJson(); }
    static Log read(const Json &j) { return Log::fromJson(j); }
    static QString text(const Log &log) { return log.toString(); }
    static size_t hash(const Log &log) { return qHash(log); }
};

} // namespace tw
