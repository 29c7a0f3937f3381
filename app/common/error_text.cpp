/*
 * Words a caught exception by throwing it again and letting the catch clauses sort it by type.
 */
#include "common/error_text.h"

#include <nlohmann/json.hpp>

namespace tw {

QString describeError(std::exception_ptr error) {
    // Rethrowing a null pointer is undefined, so it is answered first.
    if (!error)
        return QStringLiteral("no error");
    // The order matters: parse_error derives from the JSON library's exception, and that from
    // std::exception, so the narrower type comes first.
    try {
        std::rethrow_exception(error);
    } catch (const nlohmann::json::parse_error &e) {
        // The JSON library's own wording is not ours to show.
        return QStringLiteral("not valid JSON (it stops making sense at byte %1)").arg(e.byte);
    } catch (const nlohmann::json::exception &) {
        return QStringLiteral("a JSON value of an unexpected kind or size");
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("an error that is not an exception");
    }
}

QString withoutExceptionText(QString text) {
    return text.remove(QStringLiteral("Exception: "));
}

} // namespace tw
