#pragma once

// The blur behind common dialogs and extend pages, and the height of the
// custom window header.

#include <QImage>

namespace tw {

// Gaussian blur with the edges extended by mirroring (the pixel at an edge is
// repeated, then the image runs backwards), so a flat image stays flat and
// the total of every channel is kept.
struct BlurFilter {
    double sigmaX = 5;
    double sigmaY = 5;

    // A premultiplied ARGB image of the same size and device pixel ratio.
    // Sigma counts in pixels of the image.
    QImage apply(const QImage &image) const;
};

inline constexpr BlurFilter filter{5, 5};

// Height of the custom window header, logical pixels.
inline constexpr int kHeaderHeight = 40;

} // namespace tw
