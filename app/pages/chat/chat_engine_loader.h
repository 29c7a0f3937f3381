#pragma once

// Loads the web engine plugin (tw_chat_webengine) at the first chat page, so
// that the app's start and first window never map the web engine. The plugin
// is taken only from beside the executable, by its absolute path.

#include <QString>

namespace tw {

class ChatEngine;

// The plugin's file beside the executable.
QString chatEnginePluginPath();

// The loaded engine, loading it on the first call; null (logged) when it
// cannot be loaded. Later calls answer the same.
ChatEngine *chatEngine();

// The engine when a chat page has loaded it, else null (never loads it).
ChatEngine *loadedChatEngine();

// Tests point the loader at another file before the first call.
void setChatEnginePluginPathForTesting(const QString &path);

} // namespace tw
