/*
 * Paints a line of text from a mask of its glyphs, which is either read from the cache folder or
 * drawn on a short-lived thread. draw() tries takeCached() first and otherwise starts the thread;
 * take() later moves the result into the widget, from the thread's finished signal or from
 * finishDrawing(), whichever comes first. The widget's members are touched on its own thread only:
 * the drawing thread works on a shared Drawn, which is read back after wait(). paintEvent() tints
 * the mask and keeps the tinted copy until the mask or colour changes.
 */
#include "shell/title_text.h"

#include "base/process_wide.h"
#include "common/atomic_file.h"
#include "log/common_print.h"
#include "shell/mask_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QThread>

#include <cmath>
#include <utility>

namespace tw {

namespace {

// One mask file per text, font and scale; the toolkit's version too, as its
// text drawing may change between releases. None without a TitleMasks.
QString maskFileFor(const QString &text, const QFont &font, qreal ratio) {
    const TitleMasks *masks = ProcessWide<TitleMasks>::find();
    const QString folder = masks ? masks->folder() : QString();
    if (folder.isEmpty())
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The newline after each part keeps neighbours apart: "ab" then "c" hashes differently from
    // "a" then "bc".
    for (const QString &part : {text, font.toString(), font.families().join(QLatin1Char(',')),
                                QString::number(ratio), QString::fromLatin1(qVersion())}) {
        hash.addData(part.toUtf8());
        hash.addData(QByteArrayView("\n"));
    }
    return QDir(folder).filePath(QStringLiteral("title-") +
                                 QString::fromLatin1(hash.result().toHex().left(32)) +
                                 QStringLiteral(".mask"));
}

// Runs on the drawing thread. A failure costs only the next start's time.
void keepMask(const QImage &mask, const QString &file) {
    if (file.isEmpty() || mask.isNull())
        return;
    const QByteArray bytes = encodeMask(mask);
    const QString failure = bytes.isEmpty() ? QStringLiteral("it could not be encoded")
                                            : writeFileAtomically(file, bytes);
    if (!failure.isEmpty())
        commonPrint().log(
            QStringLiteral("the title picture could not be kept in %1: %2").arg(file, failure));
}

} // namespace

// Filled with font and scale before the thread starts; the thread adds the mask. The widget and
// the thread share ownership, and take() reads it once the thread has ended.
struct TitleText::Drawn {
    QImage mask;
    QFont font;
    qreal ratio = 1;
};

TitleText::TitleText(const QString &text, const QFont &font, QWidget *parent)
    : QWidget(parent)
    , m_text(text) {
    setFont(font);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A second draw() while the thread runs would only set m_drawAgain.
    if (!m_thread) // setting the font may have started it already
        draw();
}

TitleText::~TitleText() {
    // A QThread must not be destroyed while it runs.
    if (m_thread)
        m_thread->wait();
}

void TitleText::setAlignment(Qt::Alignment alignment) {
    if (m_alignment == alignment)
        return;
    m_alignment = alignment;
    update();
}

QSize TitleText::sizeHint() const {
    // Without a mask there is nothing to measure, so the size stays empty until take() or
    // takeCached() calls updateGeometry().
    if (m_mask.isNull())
        return {0, 0};
    return (QSizeF(m_mask.size()) / m_maskRatio).toSize();
}

QSize TitleText::minimumSizeHint() const {
    // Width 0 lets a layout squeeze the title; the height is still asked for in full.
    return {0, sizeHint().height()};
}

void TitleText::draw() {
    if (m_thread) {
        // One drawing at a time; the newest font and scale follow it.
        m_drawAgain = true;
        return;
    }
    const QString file = maskFileFor(m_text, font(), devicePixelRatioF());
    if (!file.isEmpty() && takeCached(file))
        return;
    auto drawn = std::make_shared<Drawn>();
    drawn->font = font();
    drawn->ratio = devicePixelRatioF();
    // The thread gets its own copy of the text and never reaches into the widget.
    const QString text = m_text;
    m_drawn = drawn;
    m_thread.reset(QThread::create([drawn, text, file] {
        const QFontMetricsF metrics(drawn->font);
        const QSizeF logical(std::ceil(metrics.horizontalAdvance(text)),
                             std::ceil(metrics.height()));
        // Logical size times scale, rounded: an advance of 80.3 becomes 81, at scale 1.5 that is
        // 121.5, so 122 pixels. sizeHint() divides back to 81.
        QImage mask((logical * drawn->ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        mask.setDevicePixelRatio(drawn->ratio);
        mask.fill(Qt::transparent);
        QPainter painter(&mask);
        painter.setFont(drawn->font);
        // The colour does not matter, only the alpha does; paintEvent() puts the real colour in.
        painter.setPen(Qt::black);
        painter.drawText(QPointF(0, metrics.ascent()), text);
        painter.end();
        // Kept before the move below, which leaves mask without its picture.
        keepMask(mask, file);
        drawn->mask = std::move(mask);
    }));
    m_thread->setObjectName(QStringLiteral("title drawing"));
    QThread *thread = m_thread.get();
    connect(
        thread, &QThread::finished, this,
        [this, thread] {
            // paintEvent() may have taken the result before this queued call arrives, and a newer
            // thread may be running by then; that one is left alone.
            if (m_thread.get() == thread) // not taken already
                take();
        },
        Qt::QueuedConnection);
    m_thread->start();
}

bool TitleText::takeCached(const QString &file) {
    QFile in(file);
    if (!in.exists())
        return false;
    const QImage mask = in.open(QIODevice::ReadOnly) ? decodeMask(in.readAll()) : QImage();
    if (mask.isNull()) {
        commonPrint().log(QStringLiteral("a kept title picture could not be read: ") + file);
        return false; // drawn again, and kept anew
    }
    const QSize before = sizeHint();
    m_maskRatio = devicePixelRatioF();
    m_maskFont = font();
    m_mask = mask;
    // The scale is set again from the widget's current one, which is also part of the file's name.
    m_mask.setDevicePixelRatio(m_maskRatio);
    // The tinted copy belongs to the old mask, and the colour check in paintEvent() alone would
    // not notice the change.
    m_tinted = QPixmap();
    if (sizeHint() != before)
        updateGeometry();
    update();
    return true;
}

void TitleText::take() {
    if (!m_thread)
        return;
    // Returns at once when the thread has ended; called from paintEvent() it blocks until the
    // drawing is done.
    m_thread->wait();
    m_thread.reset();
    const std::shared_ptr<Drawn> drawn = std::exchange(m_drawn, nullptr);
    const QSize before = sizeHint();
    m_mask = drawn->mask;
    m_maskRatio = drawn->ratio;
    m_maskFont = drawn->font;
    m_tinted = QPixmap();
    if (sizeHint() != before)
        updateGeometry();
    update();
    // Requests made during the drawing collapse into one, and it is dropped if font and scale have
    // come back to what was just drawn.
    if (std::exchange(m_drawAgain, false) &&
        (font() != m_maskFont || devicePixelRatioF() != m_maskRatio))
        draw();
}

void TitleText::finishDrawing() {
    take();
}

void TitleText::paintEvent(QPaintEvent *) {
    // The first frame shows the title: a drawing under way is waited for.
    if (m_mask.isNull())
        finishDrawing();
    if (m_mask.isNull())
        return;
    if (devicePixelRatioF() != m_maskRatio)
        draw(); // for the new scale; meanwhile the old picture, scaled
    // Read after draw(), which may have put a kept mask of the new scale in place already; this
    // paint then uses it.
    const QColor color = palette().color(foregroundRole());
    if (m_tinted.isNull() || m_tintColor != color) {
        QImage tinted = m_mask;
        QPainter tint(&tinted);
        // SourceIn keeps the mask's alpha and replaces its colour, so the fill shows only where
        // glyphs are.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(tinted.rect(), color);
        tint.end();
        m_tinted = QPixmap::fromImage(std::move(tinted));
        m_tinted.setDevicePixelRatio(m_maskRatio);
        m_tintColor = color;
    }
    const QSizeF size = QSizeF(m_tinted.size()) / m_maskRatio;
    // In a width of 200 a title 80 wide starts at 0, at 120 in a right-to-left layout, or at 60
    // when centred.
    qreal x = layoutDirection() == Qt::RightToLeft ? width() - size.width() : 0;
    if (m_alignment & Qt::AlignHCenter)
        x = (width() - size.width()) / 2;
    const qreal y = (height() - size.height()) / 2;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRectF(QPointF(x, y), size), m_tinted, QRectF(m_tinted.rect()));
}

void TitleText::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
        // A change that ends in the mask's own font needs no new drawing.
        if (font() != m_maskFont)
            draw();
        break;
    case QEvent::PaletteChange:
    case QEvent::LayoutDirectionChange:
        update();
        break;
    default:
        break;
    }
}

} // namespace tw
