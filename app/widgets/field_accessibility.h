#pragma once

namespace tw {

// A multi-line field hands the keyboard to its viewport, a plain child
// widget; a screen reader then finds an unnamed object holding the focus
// instead of the named field. Once installed, such a viewport carries its
// field's name (read when asked, so a language switch renames both).
// Installing twice does nothing more.
void installFieldAccessibility();

} // namespace tw
