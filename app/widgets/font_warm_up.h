#pragma once

namespace tw {

// The toolkit's first font look-up lists every installed face (several
// milliseconds on the UI thread), and the icon face is registered when the
// first icon is drawn. This does both on a worker, to be called once early in
// the start-up: the first window then finds them ready. The toolkit's font
// list is shared by all threads and guarded by its own lock.
void prepareFontsOffThread();

} // namespace tw
