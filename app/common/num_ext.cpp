#include "common/num_ext.h"

namespace tw {

QString numFixed(double value) {
    QString text = QString::number(value, 'f', 2);
    if (!text.contains(u'.'))
        return text;
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u'0')
        --end;
    if (end > 0 && text.at(end - 1) == u'.')
        --end;
    text.truncate(end);
    return text;
}

} // namespace tw
