#include "pages/support/support_widgets.h"

#include "common/color_scheme.h"
#include "widgets/context.h"
#include "widgets/transient_message.h"

#include <QComboBox>

namespace tw {

void showSupportMessage(const QWidget *from, const QString &text, support::Tone tone) {
    TransientMessage message{text};
    if (tone == support::Tone::success)
        message.colour = QColor(0xFF2E7D32);
    else if (tone == support::Tone::failure)
        message.colour = QColor(0xFFC62828);
    showTransientMessage(from, message);
}

void styleDropDown(QComboBox *box) {
    const ColorScheme &scheme = colorScheme(box);
    box->setStyleSheet(
        QStringLiteral("QComboBox { background: %1; color: %2; border: 1px solid %3; "
                       "border-radius: 8px; padding: 6px 10px; }"
                       "QComboBox:focus { border: 2px solid %4; }")
            .arg(scheme.surfaceContainerHighest.name(), scheme.onSurface.name(),
                 scheme.outline.name(), scheme.primary.name()));
}

} // namespace tw
