#pragma once

#include <QString>

namespace tw {

// The web engine draws through OpenGL contexts that share with one global
// context. Qt makes that context at start-up only when asked before the
// application object exists, which would load the OpenGL stack into every
// start of the app. The plugin makes it here instead, just before the first
// engine object. Returns an empty text, or what went wrong.
QString ensureGlShareContext();

// Makes that context ahead, on the calling worker thread, where the platform
// allows it: the first context loads the OpenGL driver (a tenth of a second
// and more), which would otherwise hold the UI thread. ensureGlShareContext()
// then only installs it; it must not run while this does.
void prepareGlShareContext();

} // namespace tw
