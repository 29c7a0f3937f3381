#include "pages/support/support_widgets.h"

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
    // The kit's style draws the outlined field with its drop-down mark inside
    // the border; a style sheet here would bring back Qt's square arrow box,
    // which stands out of the rounded border.
    box->setMinimumHeight(40);
}

} // namespace tw
