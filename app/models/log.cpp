/*
 * Stamps each newly built log line with a process-wide number, which equality and hashing rest on,
 * and converts lines to JSON, from JSON and to export text. The two-argument constructor hands
 * over to the three-argument one with the current time, and only there is a number drawn. Since
 * JSON carries neither time nor number, a line written and read back is unequal to the first and
 * has a new time.
 */
#include "models/log.h"

#include "models/enum_key.h"

#include <atomic>

namespace tw {

namespace {
// The first number is 1. The atomic increment keeps numbers distinct when threads build lines at
// the same time.
quint64 nextLogIdentity() {
    static std::atomic<quint64> counter{0};
    return ++counter;
}
} // namespace

Log::Log(LogLevel logLevel, std::optional<QString> payload)
    : Log(logLevel, std::move(payload), DateTime::now()) {}

Log::Log(LogLevel logLevel, std::optional<QString> payload, DateTime dateTime)
    : m_logLevel(logLevel)
    , m_payload(std::move(payload))
    , m_dateTime(dateTime)
    , m_identity(nextLogIdentity()) {}

Log Log::fromJson(const Json &j) {
    if (!j.is_object())
        throwNotAnObject("Log", j);
    requireEnumKey<LogLevel>(j, "LogLevel");
    const auto logLevel = JsonCodec<LogLevel>::read(j.at("LogLevel"));
    std::optional<QString> payload;
    const auto p = j.find("Payload");
    // A null payload reads like a missing key, which matches toJson writing null for no payload.
    if (p != j.end() && !p->is_null()) {
        if (!p->is_string())
            throwWrongType(JsonKind::text, *p, "Payload");
        payload = jsonString(*p);
    }
    return Log(logLevel, std::move(payload));
}

Json Log::toJson() const {
    Json obj = Json::object();
    obj["LogLevel"] = toStd(enumJsonName(m_logLevel));
    obj["Payload"] = m_payload ? Json(toStd(*m_payload)) : Json(nullptr);
    return obj;
}

QString logTimeText(const DateTime &dateTime) {
    QString iso = dateTime.toIsoLocal();
    const qsizetype t = iso.indexOf(u'T');
    if (t >= 0)
        iso[t] = u' ';
    return iso;
}

QString Log::toString() const {
    return QStringLiteral("Log{logLevel: ") + enumToString(m_logLevel) +
           QStringLiteral(", payload: ") + m_payload.value_or(QStringLiteral("null")) +
           QStringLiteral(", dateTime: ") + logTimeText(m_dateTime) + u'}';
}

} // namespace tw
