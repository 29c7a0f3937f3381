/*
 * Prints each line before emitting it, from one shared instance created on first use.
 */
#include "common/common_print.h"

#include <QDebug>

namespace tw {

void CommonPrint::log(const QString &text) {
    const QString line = QStringLiteral("[Client] ") + text;
    qInfo().noquote() << line;
    emit logged(line);
}

CommonPrint &commonPrint() {
    static CommonPrint instance;
    return instance;
}

} // namespace tw
