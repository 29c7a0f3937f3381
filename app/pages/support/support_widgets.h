#pragma once

// What the support pages and the account tab share on screen: their
// transient messages (green for a success, red for a failure) and the look
// of a drop-down field in their dialogs.

#include "pages/support/support_tone.h"

class QComboBox;
class QString;
class QWidget;

namespace tw {

void showSupportMessage(const QWidget *from, const QString &text, support::Tone tone);

// A drop-down field in the look of the dialogs' text fields: the kit's
// outlined field at the fields' height.
void styleDropDown(QComboBox *box);

} // namespace tw
