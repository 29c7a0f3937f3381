#pragma once

// The note that the app has set the system proxy: written (atomically) into
// the support folder before the proxy is set and removed once it is cleared,
// so a run that crashed, or was killed, leaves it behind. The next start
// finds it and clears a proxy that still points where the note says; a proxy
// changed by someone else in the meantime is left alone.

#include <QString>
#include <QStringList>

#include <optional>

namespace tw {

struct ProxyMarkerSetting {
    QString host;
    int port = 0;
    QStringList bypass;
    bool operator==(const ProxyMarkerSetting &) const = default;
};

class ProxyMarker {
public:
    explicit ProxyMarker(QString path);

    const QString &path() const { return m_path; }

    // Blocking file work: run these off the UI thread.
    // "" when written, else why not.
    QString write(const ProxyMarkerSetting &setting) const;
    // None when there is no marker; an unreadable one is logged and read as
    // a marker of an unknown setting (host empty, port 0).
    std::optional<ProxyMarkerSetting> read() const;
    // "" when removed or missing, else why not.
    QString remove() const;

    static QByteArray encode(const ProxyMarkerSetting &setting);

private:
    QString m_path;
};

} // namespace tw
