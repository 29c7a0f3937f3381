#include "widgets/toolkit_texts.h"

#include <QCoreApplication>

namespace tw {

QString toolkitText(ToolkitText text) {
    // The key names of Qt's shortcut texts are translated in every language
    // Qt ships, so the kit needs no catalogue entries for them.
    switch (text) {
    case ToolkitText::back:
        return QCoreApplication::translate("QShortcut", "Back");
    case ToolkitText::close:
        return QCoreApplication::translate("QShortcut", "Close");
    case ToolkitText::clear:
        return QCoreApplication::translate("QShortcut", "Clear");
    case ToolkitText::remove:
        return QCoreApplication::translate("QShortcut", "Delete");
    case ToolkitText::dismiss:
        return QStringLiteral("Dismiss");
    }
    return {};
}

} // namespace tw
