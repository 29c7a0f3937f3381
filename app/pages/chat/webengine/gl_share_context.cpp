#include "pages/chat/webengine/gl_share_context.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <utility>

// Exported by Qt GUI for exactly this use, but declared only in its private
// headers.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace tw {

namespace {

QOpenGLContext *g_shareContext = nullptr;
// Made ahead by prepareGlShareContext(), not yet installed.
QOpenGLContext *g_prepared = nullptr;
bool g_preparedCreated = false;

QOpenGLContext *makeContext(bool &created) {
    auto *context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    created = context->create();
    return context;
}

// Runs while the application object is being destroyed, after the engine's
// own clean-up has let go of its contexts.
void dropShareContext() {
    qt_gl_set_global_share_context(nullptr);
    delete g_shareContext;
    g_shareContext = nullptr;
}

} // namespace

void prepareGlShareContext() {
    if (g_prepared || !QOpenGLContext::supportsThreadedOpenGL())
        return;
    QOpenGLContext *context = makeContext(g_preparedCreated);
    // Never made current here: it is used on the UI thread only.
    context->moveToThread(QCoreApplication::instance()->thread());
    g_prepared = context;
}

QString ensureGlShareContext() {
    if (QOpenGLContext::globalShareContext())
        return {};
    bool created = false;
    if (g_prepared) {
        g_shareContext = std::exchange(g_prepared, nullptr);
        created = g_preparedCreated;
    } else {
        g_shareContext = makeContext(created);
    }
    // Set even when creation failed: the engine then falls back to drawing
    // in software, as it does when Qt's own start-up context fails.
    qt_gl_set_global_share_context(g_shareContext);
    // Widgets that check the attribute (the engine's view among them) now
    // find the context they expect.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qAddPostRoutine(dropShareContext);
    return created ? QString() : QStringLiteral("no OpenGL context could be made");
}

} // namespace tw
