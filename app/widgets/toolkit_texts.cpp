#include "widgets/toolkit_texts.h"

#include "l10n/app_localizations.h"

namespace tw {

QString toolkitText(ToolkitText text) {
    // From the app's own catalogue: Qt ships no translation for some of the
    // languages offered (Vietnamese), and a control must not be announced
    // in English there.
    const AppLocalizations &l = appLocalizations();
    switch (text) {
    case ToolkitText::back:
        return l.toolkitBack();
    case ToolkitText::close:
        return l.toolkitClose();
    case ToolkitText::clear:
        return l.toolkitClear();
    case ToolkitText::remove:
        return l.toolkitDelete();
    case ToolkitText::dismiss:
        return l.toolkitDismiss();
    case ToolkitText::ok:
        return l.toolkitOk();
    }
    return {};
}

} // namespace tw
