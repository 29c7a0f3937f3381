#pragma once

// Names of the kit's own controls (back, close, clear, remove, the OK of a
// notice) and the label of a modal barrier, in the current language.

#include <QString>

namespace tw {

enum class ToolkitText { back, close, clear, remove, dismiss, ok };

QString toolkitText(ToolkitText text);

} // namespace tw
