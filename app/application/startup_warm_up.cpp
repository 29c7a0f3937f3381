#include "application/startup_warm_up.h"

#ifdef TIDEWELL_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace tw {

platform::SideThread startStartupWarmUp(const platform::HeapRange &heap) {
#ifdef TIDEWELL_FONTCONFIG
    // fontconfig is thread-safe: a look-up by the toolkit meanwhile waits
    // for, or repeats, the same loading.
    return platform::SideThread([heap] {
        platform::mapStartupHeap(heap);
        FcInit();
    });
#else
    if (heap.empty())
        return {};
    return platform::SideThread([heap] { platform::mapStartupHeap(heap); });
#endif
}

} // namespace tw
