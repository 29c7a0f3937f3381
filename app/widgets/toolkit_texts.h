#pragma once

// Names of the kit's own controls (back, close, clear, remove), as Qt's
// translations of its standard controls give them in the current language,
// and the label of a modal barrier.

#include <QString>

namespace tw {

enum class ToolkitText { back, close, clear, remove, dismiss };

QString toolkitText(ToolkitText text);

} // namespace tw
