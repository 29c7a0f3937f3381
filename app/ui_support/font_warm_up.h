#pragma once

// Looking fonts up for the first time (reading the font configuration, finding
// the fallback faces for a script the main face lacks) takes milliseconds that
// the first window would otherwise wait for. Those lookups are kept for every
// thread, so a worker can make them while the rest of the start-up goes on.

#include <memory>

class QFont;
class QString;
class QThread;

namespace tw {

// Lays out `sample` in `font` on a thread of its own, which ends then (and
// with it the faces it opened). The application object must outlive the
// returned thread: wait for it before it goes.
std::unique_ptr<QThread> warmUpFonts(const QFont &font, const QString &sample);

} // namespace tw
