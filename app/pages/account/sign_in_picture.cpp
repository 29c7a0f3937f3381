#include "pages/account/sign_in_picture.h"

#include "common/off_thread.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "pages/account/picture_once.h"

#include <QPointer>

namespace tw {

SignInPicture::SignInPicture(QString path, QObject *parent)
    : QObject(parent)
    , m_path(std::move(path)) {}

void SignInPicture::want() {
    if (isHeld() || m_decoding)
        return;
    m_decoding = true;
    m_waitingForFrame = true;
}

void SignInPicture::framePainted() {
    if (!m_waitingForFrame)
        return;
    m_waitingForFrame = false;
    // After the paint pass under way, not inside it.
    QMetaObject::invokeMethod(
        this,
        [this, generation = m_generation] {
            if (generation == m_generation && m_decoding)
                spawnLogged(decode(generation), QStringLiteral("decoding the sign-in picture"));
        },
        Qt::QueuedConnection);
}

void SignInPicture::drop() {
    ++m_generation;
    m_decoding = false;
    m_waitingForFrame = false;
    m_image = QImage();
}

QCoro::Task<void> SignInPicture::decode(quint64 generation) {
    QPointer<SignInPicture> self(this);
    QCoro::Task<QImage> decoding = runOffThread([path = m_path] {
        // The JPEG plug-in and its library are let go after this one picture.
        PictureRead read = readPictureOnce(path, "jpeg", QStringLiteral("qjpeg"));
        if (read.image.isNull())
            commonPrint().log(QStringLiteral("the sign-in picture could not be read: ") +
                              read.error);
        // Converted here to the format the pane paints, not at every paint.
        return read.image.convertToFormat(QImage::Format_RGB32);
    });
    QImage image = co_await decoding;
    if (!self || generation != m_generation)
        co_return;
    m_decoding = false;
    if (image.isNull())
        co_return;
    m_image = std::move(image);
    emit ready();
}

} // namespace tw
