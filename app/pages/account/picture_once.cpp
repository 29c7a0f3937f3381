#include "pages/account/picture_once.h"

#include <QFile>
#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QImageReader>
#include <QPluginLoader>

#include <memory>

namespace tw {

namespace {

PictureRead readWithToolkit(const QString &path) {
    QImageReader reader(path);
    PictureRead read;
    read.image = reader.read();
    if (read.image.isNull())
        read.error = reader.errorString();
    return read;
}

} // namespace

PictureRead readPictureOnce(const QString &path, const QByteArray &format,
                            const QString &pluginName) {
    // A relative name is looked for in every plug-in folder, with the
    // system's prefix and suffix.
    QPluginLoader loader(QStringLiteral("imageformats/") + pluginName);
    // A plug-in loader keeps its library for the whole run unless told not to.
    loader.setLoadHints({});
    auto *plugin = qobject_cast<QImageIOPlugin *>(loader.instance());
    if (!plugin)
        return readWithToolkit(path);

    PictureRead read;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            read.error = file.errorString();
        } else if (!(plugin->capabilities(&file, format) & QImageIOPlugin::CanRead)) {
            read.error = QStringLiteral("not a %1 picture").arg(QString::fromLatin1(format));
        } else {
            const std::unique_ptr<QImageIOHandler> handler(plugin->create(&file, format));
            if (!handler || !handler->read(&read.image) || read.image.isNull()) {
                read.image = QImage();
                read.error = QStringLiteral("the %1 data could not be decoded")
                                 .arg(QString::fromLatin1(format));
            }
        }
    }
    // The handler is gone; the plug-in's instance goes with the library.
    loader.unload();
    return read;
}

} // namespace tw
