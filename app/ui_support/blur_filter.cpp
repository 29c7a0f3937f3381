/*
 * Blurs an image with a Gaussian split into two passes, along the rows into a temporary image and
 * then down the columns into the result. Both passes use integer weights that add up to exactly
 * 65536, which stands for 1.0, and both reach past the edges through mirror(). For sigma 5 that
 * takes 31 + 31 pixel reads per output pixel where a single two-dimensional pass would take 961.
 */
#include "ui_support/blur_filter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tw {

namespace {

// Weights of a normalised Gaussian in 16.16 fixed point, radius ceil(3 sigma).
std::vector<std::uint32_t> kernel(double sigma) {
    // A single weight of 1.0 makes the pass a plain copy, and the division by sigma below is
    // avoided.
    if (sigma <= 0)
        return {65536};
    // Sigma 5 gives radius 15 and so 31 weights; the count is always odd, with the centre at index
    // radius.
    const int radius = int(std::ceil(3 * sigma));
    std::vector<double> weights(size_t(2 * radius + 1));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        weights[size_t(i + radius)] = std::exp(-(double(i) * i) / (2 * sigma * sigma));
        sum += weights[size_t(i + radius)];
    }
    std::vector<std::uint32_t> fixed(weights.size());
    // Unsigned on purpose: if rounding gives a total of 65537, 65536 - total wraps round, and
    // adding it takes exactly one off the centre weight.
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
    // For n = 4 the period is 8: i = -1 becomes 7 and then 0, and i = 4 becomes 3. The remainder
    // also covers a radius larger than the image, where samples bounce between the edges several
    // times. n must be above zero.
    const int period = 2 * n;
    int m = i % period;
    if (m < 0)
        m += period;
    return m < n ? m : period - 1 - m;
}

inline std::uint32_t channel(std::uint32_t sum) {
    // Adding half of 65536 rounds to nearest instead of down. The weights total 65536, so a sum is
    // at most 255 * 65536 and the addition cannot overflow 32 bits.
    return ((sum + 32768) >> 16) & 0xff;
}

// Along each row: every output pixel sums its mirrored neighbours.
void blurRows(const std::uint32_t *src, std::uint32_t *dst, int width, int height,
              std::ptrdiff_t stride, const std::vector<std::uint32_t> &weights) {
    const int radius = int(weights.size() / 2);
    // Mirrored positions are worked out once per pass and shared by all rows. Entry x + k holds
    // the source column for output x and weight k, which lies at x + k - radius before mirroring.
    std::vector<int> index(size_t(width + 2 * radius));
    for (int i = -radius; i < width + radius; ++i)
        index[size_t(i + radius)] = mirror(i, width);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t *in = src + y * stride;
        std::uint32_t *out = dst + y * stride;
        for (int x = 0; x < width; ++x) {
            std::uint32_t a = 0, r = 0, g = 0, b = 0;
            const int *taps = &index[size_t(x)];
            for (size_t k = 0; k < weights.size(); ++k) {
                const std::uint32_t p = in[taps[k]];
                const std::uint32_t w = weights[k];
                // Colours are premultiplied, so transparent pixels add no colour of their own. All
                // four channels use the same weights and rounding, so no colour can end up above
                // its alpha.
                a += w * (p >> 24);
                r += w * ((p >> 16) & 0xff);
                g += w * ((p >> 8) & 0xff);
                b += w * (p & 0xff);
            }
            out[x] = (channel(a) << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
        }
    }
}

// Down the columns, a whole row at a time so that memory is read in order:
// each output row sums the mirrored rows around it.
void blurColumns(const std::uint32_t *src, std::uint32_t *dst, int width, int height,
                 std::ptrdiff_t stride, const std::vector<std::uint32_t> &weights) {
    const int radius = int(weights.size() / 2);
    // Four running sums per pixel, in the order alpha, red, green, blue, cleared for each output
    // row.
    std::vector<std::uint32_t> sums(size_t(width) * 4);
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (int k = -radius; k <= radius; ++k) {
            const std::uint32_t *in = src + mirror(y + k, height) * stride;
            const std::uint32_t w = weights[size_t(k + radius)];
            std::uint32_t *sum = sums.data();
            for (int x = 0; x < width; ++x, sum += 4) {
                const std::uint32_t p = in[x];
                sum[0] += w * (p >> 24);
                sum[1] += w * ((p >> 16) & 0xff);
                sum[2] += w * ((p >> 8) & 0xff);
                sum[3] += w * (p & 0xff);
            }
        }
        std::uint32_t *out = dst + y * stride;
        const std::uint32_t *sum = sums.data();
        for (int x = 0; x < width; ++x, sum += 4)
            out[x] = (channel(sum[0]) << 24) | (channel(sum[1]) << 16) | (channel(sum[2]) << 8) |
                     channel(sum[3]);
    }
}

} // namespace

QImage BlurFilter::apply(const QImage &image) const {
    if (image.isNull())
        return image;
    QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = source.width();
    const int height = source.height();
    // Each pass needs a separate target, since it still reads source pixels near those it has
    // already written.
    QImage temp(width, height, QImage::Format_ARGB32_Premultiplied);
    QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
    // Counted in pixels, not bytes, because the passes step through 32-bit pointers.
    const std::ptrdiff_t stride = source.bytesPerLine() / 4; // same layout for all three
    blurRows(reinterpret_cast<const std::uint32_t *>(source.constBits()),
             reinterpret_cast<std::uint32_t *>(temp.bits()), width, height, stride, kernel(sigmaX));
    blurColumns(reinterpret_cast<const std::uint32_t *>(temp.constBits()),
                reinterpret_cast<std::uint32_t *>(result.bits()), width, height, stride,
                kernel(sigmaY));
    // A newly made image has ratio 1; without this a high-density image would be drawn too large.
    result.setDevicePixelRatio(image.devicePixelRatio());
    return result;
}

} // namespace tw
