// A library that is not an engine library: it lacks the engine's functions,
// so loading it as one must fail with a clear error.
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) void freeCString(char *text) {
    std::free(text);
}
