#include "models/view_state.h"

#include <QUuid>

namespace tw {

CommonMessage CommonMessage::create(const QString &text, Micros duration) {
    // QUuid::createUuid draws a random (version 4) UUID.
    return CommonMessage{QUuid::createUuid().toString(QUuid::WithoutBraces), text, duration};
}

} // namespace tw
