#pragma once

// The note that the app has set the system proxy: written (atomically) into
// the support folder before the proxy is set and removed once it is put
// back, so a run that crashed, or was killed, leaves it behind. It holds the
// app's own setting and what the user had before it. Whoever finds it (the
// exit, or the next start) puts the user's setting back while the app's is
// still in force; a proxy changed by someone else in the meantime is left
// alone.

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace tw {

// The user's proxy values as the platform stores them, by its own names.
using SavedProxy = QMap<QString, QString>;

struct ProxyMarkerSetting {
    QString host;
    int port = 0;
    QStringList bypass;
    // What was there before; none in a note of an older version, or when it
    // couldn't be read (putting it back then switches the proxy off).
    std::optional<SavedProxy> previous;
    bool operator==(const ProxyMarkerSetting &) const = default;
};

class ProxyMarker {
public:
    explicit ProxyMarker(QString path);

    const QString &path() const { return m_path; }

    // Whether a marker is there: one look at the folder, cheap enough for the
    // UI thread (the usual answer at start-up is no).
    bool exists() const;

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
