#include "pages/chat/webengine/gl_share_context.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

// Exported by Qt GUI for exactly this use, but declared only in its private
// headers.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace tw {

namespace {

QOpenGLContext *g_shareContext = nullptr;

// Runs while the application object is being destroyed, after the engine's
// own clean-up has let go of its contexts.
void dropShareContext() {
    qt_gl_set_global_share_context(nullptr);
    delete g_shareContext;
    g_shareContext = nullptr;
}

} // namespace

QString ensureGlShareContext() {
    if (QOpenGLContext::globalShareContext())
        return {};
    g_shareContext = new QOpenGLContext;
    g_shareContext->setFormat(QSurfaceFormat::defaultFormat());
    const bool created = g_shareContext->create();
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
