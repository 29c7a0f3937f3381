/*
 * Yields the log access code and compares typed text with it; an empty code matches nothing, so an
 * empty override makes every check fail.
 */
#include "tabs/settings/access_code.h"

#ifndef TIDEWELL_LOG_ACCESS_CODE
#define TIDEWELL_LOG_ACCESS_CODE "Qe7tWn2cHx"
#endif

namespace tw {

QString logAccessCode() {
    if (qEnvironmentVariableIsSet("TIDEWELL_LOG_ACCESS_CODE"))
        return qEnvironmentVariable("TIDEWELL_LOG_ACCESS_CODE");
    return QString::fromUtf8(TIDEWELL_LOG_ACCESS_CODE);
}

bool verifyLogAccessCode(const QString &text) {
    const QString code = logAccessCode();
    return !code.isEmpty() && text == code;
}

} // namespace tw
