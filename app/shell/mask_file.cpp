/*
 * Writes a glyph mask as a 12-byte header and one alpha byte per pixel, and reads it back. Rows
 * are packed without padding, so the length follows from the header: a 3 by 2 mask takes 12 + 6 =
 * 18 bytes. Encoder and decoder share this layout and must change together.
 */
#include "shell/mask_file.h"

#include <QByteArray>
#include <QtEndian>

#include <cstring>

namespace tw {

namespace {

constexpr char kMagic[4] = {'T', 'W', 'M', '1'};
constexpr qsizetype kHeaderSize = 12; // magic, width and height (16 bits each), 4 spare
// Titles are a line of text; anything larger is not one of ours.
constexpr int kMaxSide = 16384;

} // namespace

QByteArray encodeMask(const QImage &mask) {
    // An empty result stands for a mask that cannot be stored; the size limit also keeps both
    // sides within 16 bits.
    if (mask.isNull() || mask.width() > kMaxSide || mask.height() > kMaxSide)
        return {};
    const QImage alpha = mask.convertToFormat(QImage::Format_Alpha8);
    const int width = alpha.width();
    const int height = alpha.height();
    QByteArray bytes(kHeaderSize + qsizetype(width) * height, Qt::Uninitialized);
    char *out = bytes.data();
    std::memcpy(out, kMagic, sizeof kMagic);
    qToLittleEndian<quint16>(quint16(width), out + 4);
    qToLittleEndian<quint16>(quint16(height), out + 6);
    std::memset(out + 8, 0, 4);
    out += kHeaderSize;
    // Copied row by row because QImage pads its scan lines to 4 bytes: a row 5 wide takes 8 bytes
    // in memory but 5 here.
    for (int y = 0; y < height; ++y, out += width)
        std::memcpy(out, alpha.constScanLine(y), size_t(width));
    return bytes;
}

QImage decodeMask(const QByteArray &bytes) {
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.constData(), kMagic, sizeof kMagic) != 0)
        return {};
    const int width = qFromLittleEndian<quint16>(bytes.constData() + 4);
    const int height = qFromLittleEndian<quint16>(bytes.constData() + 6);
    // The exact length check keeps the row copies below inside the buffer.
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
        bytes.size() != kHeaderSize + qsizetype(width) * height)
        return {};
    QImage alpha(width, height, QImage::Format_Alpha8);
    if (alpha.isNull())
        return {};
    const char *in = bytes.constData() + kHeaderSize;
    for (int y = 0; y < height; ++y, in += width)
        std::memcpy(alpha.scanLine(y), in, size_t(width));
    return alpha.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace tw
