#pragma once

// The text a view shows, for naming the control that holds it (rows by
// their title, cards by their content): a label's text, else the view's
// accessible name, else the text of its first label.

#include <QString>

class QWidget;

namespace tw {

QString widgetText(const QWidget *widget);

} // namespace tw
