#pragma once

// Reads one picture with its format's image plug-in loaded for that picture
// only. The toolkit's own picture reader keeps every plug-in it loaded, and
// the decoding library the plug-in pulls in, for the rest of the run: about
// 0.5 MiB for JPEG in a process that reads a single JPEG picture at start.
// Where the plug-in can't be loaded on its own (a build with the plug-ins
// linked in), the toolkit's reader reads it.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace tw {

struct PictureRead {
    QImage image;  // null when the picture could not be read
    QString error; // why, then
};

// `format` is the plug-in's key ("jpeg") and `pluginName` its file's base
// name under the plug-ins' imageformats folder ("qjpeg").
PictureRead readPictureOnce(const QString &path, const QByteArray &format,
                            const QString &pluginName);

} // namespace tw
