#pragma once

// The window's title (and the app's other lines holding its name), drawn
// from a picture of its glyphs. The title is the app's name in Han
// characters, which most languages' faces lack: drawing it as text would
// keep a CJK face of several megabytes loaded for the whole run. Instead a thread of its own draws
// the title once per font and screen scale into a mask and ends, and the faces it opened go with it
// (the font caches are per thread); the widget paints the mask in its text colour, at the start
// edge or centred.
//
// Finding and opening that face takes tens of milliseconds and holds the
// toolkit's font lock, which the window's own text waits for. So a drawn mask
// is also kept as a picture in a cache folder (TitleMasks, when the
// composition root made one): later starts read it back and never look for
// the face at all.

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <memory>
#include <utility>

class QThread;

namespace tw {

// Where drawn title masks are kept between runs: one per process, made by
// the composition root (registered with ProcessWideInstance). Without one, as
// in tests, no mask is kept.
class TitleMasks {
public:
    explicit TitleMasks(QString folder)
        : m_folder(std::move(folder)) {}
    const QString &folder() const { return m_folder; }

private:
    QString m_folder;
};

class TitleText : public QWidget {
    Q_OBJECT
public:
    // Starts drawing at once, in `font`.
    TitleText(const QString &text, const QFont &font, QWidget *parent = nullptr);
    ~TitleText() override;

    QString text() const { return m_text; }
    // Qt::AlignHCenter centres the title; otherwise it sits at the start edge.
    void setAlignment(Qt::Alignment alignment);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The mask of the current font and scale (null until drawn).
    QImage mask() const { return m_mask; }
    // Whether a thread is drawing the mask now.
    bool isDrawing() const { return m_thread != nullptr; }
    // Waits for a drawing under way and takes its mask.
    void finishDrawing();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Drawn;
    void draw();
    bool takeCached(const QString &file);
    void take();

    QString m_text;
    QImage m_mask; // alpha in the glyphs' shape, at m_maskRatio
    qreal m_maskRatio = 0;
    QFont m_maskFont;
    QPixmap m_tinted; // the mask in m_tintColor
    QColor m_tintColor;
    std::unique_ptr<QThread> m_thread;
    std::shared_ptr<Drawn> m_drawn; // what m_thread draws into
    bool m_drawAgain = false;
    Qt::Alignment m_alignment = Qt::AlignLeading;
};

} // namespace tw
