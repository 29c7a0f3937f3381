#include "ui_support/blur_filter.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace tw {

namespace {

// Weights of a normalised Gaussian in 16.16 fixed point, radius ceil(3 sigma).
std::vector<std::uint32_t> kernel(double sigma) {
    if (sigma <= 0)
        return {65536};
    const int radius = int(std::ceil(3 * sigma));
    std::vector<double> weights(size_t(2 * radius + 1));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        weights[size_t(i + radius)] = std::exp(-(double(i) * i) / (2 * sigma * sigma));
        sum += weights[size_t(i + radius)];
    }
    std::vector<std::uint32_t> fixed(weights.size());
    std::uint32_t total = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        fixed[i] = std::uint32_t(std::lround(weights[i] / sum * 65536));
        total += fixed[i];
    }
    // Rounding must not change the total, or a flat image would drift.
    fixed[size_t(radius)] += 65536 - total;
    return fixed;
}

// Index of sample `i` in a row of `n` pixels, mirrored with the edge pixel
// repeated: ... 1 0 | 0 1 ... n-1 | n-1 n-2 ...
inline int mirror(int i, int n) {
    const int period = 2 * n;
    int m = i % period;
    if (m < 0)
        m += period;
    return m < n ? m : period - 1 - m;
}

// One pass along rows (or columns, through the strides) of 4-channel pixels.
void blurPass(const std::uint32_t *src, std::uint32_t *dst, int lines, int length,
              std::ptrdiff_t lineStride, std::ptrdiff_t pixelStride,
              const std::vector<std::uint32_t> &weights) {
    const int radius = int(weights.size() / 2);
    std::vector<int> index(size_t(length + 2 * radius));
    for (int i = -radius; i < length + radius; ++i)
        index[size_t(i + radius)] = mirror(i, length);
    for (int line = 0; line < lines; ++line) {
        const std::uint32_t *in = src + line * lineStride;
        std::uint32_t *out = dst + line * lineStride;
        for (int x = 0; x < length; ++x) {
            std::uint64_t a = 0, r = 0, g = 0, b = 0;
            for (int k = -radius; k <= radius; ++k) {
                const std::uint32_t p = in[index[size_t(x + k + radius)] * pixelStride];
                const std::uint64_t w = weights[size_t(k + radius)];
                a += w * (p >> 24);
                r += w * ((p >> 16) & 0xff);
                g += w * ((p >> 8) & 0xff);
                b += w * (p & 0xff);
            }
            auto channel = [](std::uint64_t v) { return std::uint32_t((v + 32768) >> 16) & 0xff; };
            out[x * pixelStride] =
                (channel(a) << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
        }
    }
}

} // namespace

QImage BlurFilter::apply(const QImage &image) const {
    if (image.isNull())
        return image;
    QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = source.width();
    const int height = source.height();
    QImage temp(width, height, QImage::Format_ARGB32_Premultiplied);
    QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
    const std::ptrdiff_t stride = source.bytesPerLine() / 4; // same layout for all three
    blurPass(reinterpret_cast<const std::uint32_t *>(source.constBits()),
             reinterpret_cast<std::uint32_t *>(temp.bits()), height, width, stride, 1,
             kernel(sigmaX));
    blurPass(reinterpret_cast<const std::uint32_t *>(temp.constBits()),
             reinterpret_cast<std::uint32_t *>(result.bits()), width, height, 1, stride,
             kernel(sigmaY));
    result.setDevicePixelRatio(image.devicePixelRatio());
    return result;
}

} // namespace tw
