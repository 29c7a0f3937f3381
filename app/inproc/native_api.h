#pragma once

// The table of app functions handed to the in-process engine library through
// its "initNativeApiBridge" export. Plain C types only: the library is built
// apart from the app and may be written in another language.
//
// postText() may be called from any thread of the library. The app copies the
// text before it returns, so the library keeps ownership of its buffer. The
// text is zero-terminated UTF-8; invalid bytes are replaced and logged by the
// app. It returns 1 when the port was open and took the text, 0 when the port
// is closed or unknown (the text is then dropped).

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TW_NATIVE_API_VERSION 1

typedef struct TwNativeApi {
    uint32_t version; // TW_NATIVE_API_VERSION
    void *context;    // handed back unchanged to postText
    int32_t (*postText)(void *context, int64_t port, const char *text);
} TwNativeApi;

#ifdef __cplusplus
}
#endif
