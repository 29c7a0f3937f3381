#pragma once

class QLineEdit;

namespace tw {

// Shows the field's clear button and names it for a screen reader and a
// tooltip ("Clear" in the customer's language): Qt's own button has no name.
// Call it again after a language switch to rename it.
void enableClearButton(QLineEdit *field);

} // namespace tw
