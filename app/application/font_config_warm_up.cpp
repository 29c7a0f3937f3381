#include "application/font_config_warm_up.h"

#ifdef TIDEWELL_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace tw {

std::thread startFontConfigWarmUp() {
#ifdef TIDEWELL_FONTCONFIG
    // fontconfig is thread-safe: a look-up by the toolkit meanwhile waits
    // for, or repeats, the same loading.
    return std::thread([] { FcInit(); });
#else
    return {};
#endif
}

} // namespace tw
