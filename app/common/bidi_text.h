#pragma once

#include <QString>

namespace tw {

// Text that joins a number with words, in either writing direction.
//
// In right-to-left text a number with its unit, currency or percent sign, a
// date or an identifier comes apart: the bidirectional algorithm gives the
// surrounding direction to the sign and the spaces, so "¥204.98" turns into
// "204.98¥" and "100 GB" into "GB 100". A Unicode isolate keeps such a run in
// one piece with its own direction, and the text around it treats the run as
// one neutral character. Every label that joins a number or a name with
// text isolates the number or the name with these.

// The run laid out left to right as a whole (numbers with units, currencies,
// percentages, dates, order numbers): LEFT-TO-RIGHT ISOLATE ... POP
// DIRECTIONAL ISOLATE.
QString isolatedLeftToRight(const QString &run);

// A run whose direction is that of its first strong letter (names the
// server chose, such as plan names: "套餐 1" stays "套餐 1" in Persian
// text): FIRST STRONG ISOLATE ... POP DIRECTIONAL ISOLATE.
QString isolated(const QString &run);

// The text without the isolate and embedding marks, for what is read rather
// than laid out: assistive technology, the clipboard, data handed to scripts.
QString withoutDirectionMarks(const QString &text);

} // namespace tw
