#pragma once

// The wide sign-in layout's background picture. It is decoded on a worker,
// so the first window never waits for it (the pane shows its plain colour
// until `ready`), and let go while the page is hidden or narrow. The worker
// starts only once the pane's plain frame has been drawn: decoding beside
// the window's first frame slowed that frame by about 15 ms (the decoder's
// fresh memory and the picture plug-in's loading compete with the UI thread).

#include <QImage>
#include <QObject>
#include <QString>

namespace QCoro {
template <typename T> class Task;
}

namespace tw {

class SignInPicture : public QObject {
    Q_OBJECT
public:
    explicit SignInPicture(QString path, QObject *parent = nullptr);

    // Asks for the picture, unless it is held or already on its way; the
    // decoding starts after the next `framePainted`.
    void want();
    // The pane has drawn a frame (with or without the picture).
    void framePainted();
    // Lets the picture go; one still being decoded is thrown away on arrival.
    void drop();

    bool isHeld() const { return !m_image.isNull(); }
    bool isDecoding() const { return m_decoding; }
    const QImage &image() const { return m_image; }

signals:
    void ready();

private:
    [[nodiscard]] QCoro::Task<void> decode(quint64 generation);

    QString m_path;
    QImage m_image;
    // Raised by every drop: a decoding started before it is stale.
    quint64 m_generation = 0;
    bool m_decoding = false;
    bool m_waitingForFrame = false;
};

} // namespace tw
