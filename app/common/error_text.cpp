#include "common/error_text.h"

namespace tw {

QString describeError(std::exception_ptr error) {
    if (!error)
        return QStringLiteral("no error");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("an error that is not an exception");
    }
}

} // namespace tw
