#include "shell/drawing_surface.h"

#include "log/common_print.h"
#include "platform/map_ahead.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>

#include <utility>

namespace tw {

namespace {

// Kernels before 5.14 cannot map the pages ahead; the first paint then
// maps them as before. Said once.
void mapAhead(const uchar *data, qsizetype size) {
    const platform::Result<> mapped = platform::mapPagesAhead(data, static_cast<std::size_t>(size));
    static bool told = false;
    if (!mapped && !std::exchange(told, true))
        commonPrint().log(QStringLiteral("the window's drawing surface is mapped at its first "
                                         "paint, not ahead: ") +
                          QString::fromStdString(mapped.error()));
}

// Where a surface is plain memory made as soon as it is sized. Others make
// theirs at the first paint, and asking one for its memory before that is
// not safe (Wayland's has none yet).
bool surfaceIsMadeAtResize() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform == QLatin1String("offscreen");
}

} // namespace

void prepareDrawingSurface(QWidget *window) {
    if (!window || !window->isWindow() || !surfaceIsMadeAtResize())
        return;
    window->winId();
    QBackingStore *store = window->backingStore();
    if (!store)
        return;
    if (store->size() != window->size())
        store->resize(window->size());
    // Null until the first paint when the toolkit scales for the screen.
    QPaintDevice *device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return;
    const auto *image = static_cast<const QImage *>(device);
    if (image->isNull())
        return;
    mapAhead(image->constBits(), image->sizeInBytes());
}

} // namespace tw
