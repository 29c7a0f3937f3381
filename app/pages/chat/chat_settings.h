#pragma once

// Where the chat providers and the runtime download page live. The values
// are build settings (CMake cache variables of the same names); an
// environment variable of the same name overrides each one for tests and
// local runs (scripts/run.sh points them at the panel stand-in):
//   TIDEWELL_CRISP_EMBED_ORIGIN    origin of Crisp's chat embed page ("/chat/embed/")
//   TIDEWELL_CRISP_CLIENT_ORIGIN   origin of Crisp's client script ("/l.js")
//   TIDEWELL_WEB_RUNTIME_DOWNLOAD_URL  the page the runtime prompt opens

#include <QString>
#include <QUrl>

namespace tw {

struct ChatSettings {
    QUrl crispEmbedOrigin;
    QUrl crispClientOrigin;
    QUrl runtimeDownloadUrl;

    QUrl crispEmbedUrl() const;
    QUrl crispClientScriptUrl() const;
};

ChatSettings chatSettings();

} // namespace tw
