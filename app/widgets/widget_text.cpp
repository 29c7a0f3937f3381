/*
 * Returns the first match of its lookups; a widget that is itself a label answers even when empty,
 * and null gives an empty string.
 */
#include "widgets/widget_text.h"

#include <QLabel>

namespace tw {

QString widgetText(const QWidget *widget) {
    if (!widget)
        return {};
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (!widget->accessibleName().isEmpty())
        return widget->accessibleName();
    if (const auto *label = widget->findChild<QLabel *>())
        return label->text();
    return {};
}

} // namespace tw
