#pragma once

// The wide sign-in layout's background picture. It is decoded on a worker,
// so the first window never waits for it (the pane shows its plain colour
// until `ready`), and let go while the page is hidden or narrow.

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

    // Starts decoding, unless the picture is held or already on its way.
    void want();
    // Lets the picture go; one still being decoded is thrown away on arrival.
    void drop();

    bool isHeld() const { return !m_image.isNull(); }
    bool isDecoding() const { return m_decoding; }
    const QImage &image() const { return m_image; }

signals:
    void ready();

private:
    QCoro::Task<void> decode(quint64 generation);

    QString m_path;
    QImage m_image;
    // Raised by every drop: a decoding started before it is stale.
    quint64 m_generation = 0;
    bool m_decoding = false;
};

} // namespace tw
