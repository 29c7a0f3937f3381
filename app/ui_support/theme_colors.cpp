/*
 * Names a theme colour in the current language by matching its 32 bits against fixed cases, with a
 * hex code as the fallback. The cases have to keep step with themeColorChoices(): a colour added
 * only there would be announced by its code.
 */
#include "ui_support/theme_colors.h"

#include "l10n/app_localizations.h"

#include <QColor>

namespace tw {

QString themeColorName(std::int64_t argb) {
    const AppLocalizations &l = appLocalizations();
    // The cast keeps the low 32 bits, so a sign-extended negative number finds the same case.
    switch (quint32(argb)) {
    case 0xFF8B4513:
        return l.colorBrown();
    case 0xFF2196F3:
        return l.colorBlue();
    case 0xFFE91E63:
        return l.colorPink();
    case 0xFF009688:
        return l.colorTeal();
    case 0xFF673AB7:
        return l.colorDeepPurple();
    case 0xFF3F51B5:
        return l.colorIndigo();
    case 0xFF4CAF50:
        return l.colorGreen();
    case 0xFFFFC107:
        return l.colorAmber();
    case 0xFFE67E22:
        return l.colorOrange();
    case 0xFFF44336:
        return l.colorRed();
    case 0xFF1ABC9C:
        return l.colorTurquoise();
    case 0xFF9B59B6:
        return l.colorPurple();
    case 0xFF34495E:
        return l.colorSlate();
    case 0xFFF6E58D:
        return l.colorPaleYellow();
    default:
        // HexRgb leaves out the alpha: 0x80abcdef becomes #ABCDEF.
        return QColor::fromRgba(QRgb(quint32(argb))).name(QColor::HexRgb).toUpper();
    }
}

} // namespace tw
