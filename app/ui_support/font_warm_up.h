#pragma once

// Looking fonts up for the first time (reading the font configuration, finding
// the fallback faces for a script the main face lacks) takes milliseconds that
// the first window would otherwise wait for. Those lookups are kept for every
// thread, so a worker can make them while the rest of the start-up goes on.

#include <QFuture>

class QFont;
class QString;

namespace tw {

// Lays out `sample` in `font` on a worker thread. The application object must
// outlive the returned future: wait for it before it goes.
QFuture<void> warmUpFonts(const QFont &font, const QString &sample);

} // namespace tw
