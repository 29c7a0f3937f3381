#pragma once

// The size the app's pages get: the main window's content in logical
// pixels; before the main window exists, the primary screen's available
// area.

#include <QSizeF>

class QWidget;

namespace tw {

// The window whose content size getScreenSize() reports; the shell sets it
// once the main window exists. The window is watched: once it is gone the
// screen's size serves again.
void setMainWindow(QWidget *window);
QWidget *mainWindow();

QSizeF getScreenSize();

} // namespace tw
