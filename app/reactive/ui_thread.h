#pragma once

// States are read and changed on the UI thread only: there is no locking
// anywhere in the mechanism. Debug builds stop at the first use from another
// thread.

#include <QtGlobal>

namespace tw::reactive {

// True on the thread of the application object, and before there is one.
bool onUiThread();

} // namespace tw::reactive

#define TW_ASSERT_UI_THREAD()                                                                      \
    Q_ASSERT_X(::tw::reactive::onUiThread(), Q_FUNC_INFO, "a state was used off the UI thread")
