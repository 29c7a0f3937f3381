#pragma once

// A glyph mask kept on disk as its bare alpha values behind a small header.
// Reading it back needs no picture decoder: asking the toolkit to read even a
// PNG first loads every picture-format plug-in it has (SVG, GIF, ICO, JPEG),
// which cost the first window several milliseconds and stayed mapped for the
// whole run.

#include <QImage>

class QByteArray;

namespace tw {

// The file's bytes for `mask` (alpha only; its colour is not kept).
QByteArray encodeMask(const QImage &mask);

// The mask a file holds, as premultiplied black in the glyphs' shape; a null
// image when the bytes are not a whole mask file.
QImage decodeMask(const QByteArray &bytes);

} // namespace tw
