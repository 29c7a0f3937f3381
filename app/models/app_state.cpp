#include "models/app_state.h"

namespace tw {

ViewMode viewModeForWidth(double width) {
    if (width <= 600)
        return ViewMode::mobile;
    if (width <= 840)
        return ViewMode::laptop;
    return ViewMode::desktop; // also NaN, which fails both tests
}

AppState AppState::initial(double viewWidth, int version) {
    AppState state;
    state.viewWidth = viewWidth;
    state.version = version;
    return state;
}

} // namespace tw
