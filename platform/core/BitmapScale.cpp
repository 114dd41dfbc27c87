/*
 * Shrinks or enlarges a bitmap by area averaging. It works out once which source columns and rows
 * feed each target column and row, then builds each target row from channel sums over those
 * blocks. The spans depend only on the two sizes, so the same column list serves every row.
 */
#include "platform/core/BitmapScale.h"

#include <algorithm>
#include <vector>

namespace {

// For each target index the source range [first, last) its area covers.
struct Span {
    std::int32_t first, last;
};

// Integer division makes neighbouring ranges meet without gaps when shrinking: 10 to 4 gives
// [0,2), [2,5), [5,7), [7,10). When enlarging, a range can come out empty and is widened to one
// pixel: 2 to 5 picks source pixels 0, 0, 0, 1, 1. Both sizes must be positive.
std::vector<Span> spans(std::int32_t sourceSize, std::int32_t targetSize) {
    std::vector<Span> out(static_cast<std::size_t>(targetSize));
    for (std::int32_t i = 0; i < targetSize; ++i) {
        const auto first = static_cast<std::int32_t>(static_cast<std::int64_t>(i) * sourceSize / targetSize);
        auto last = static_cast<std::int32_t>((static_cast<std::int64_t>(i) + 1) * sourceSize / targetSize);
        if (last <= first) last = first + 1;
        out[static_cast<std::size_t>(i)] = {first, last};
    }
    return out;
}

}  // namespace

TBitmap scaleBitmap(const TBitmap& source, std::int32_t width, std::int32_t height) {
    TBitmap target;
    if (width <= 0 || height <= 0 || source.Empty()) return target;
    target.SetSize(width, height);
    const std::vector<Span> xs = spans(source.Width(), width);
    const std::vector<Span> ys = spans(source.Height(), height);
    // Each target row sums the source rows it covers, each of them summed across the
    // spans of the target's columns; the sums are 64-bit, so no source size can overflow.
    std::vector<std::uint64_t> sums(static_cast<std::size_t>(width) * 4);
    for (std::int32_t y = 0; y < height; ++y) {
        const Span rowSpan = ys[static_cast<std::size_t>(y)];
        std::fill(sums.begin(), sums.end(), 0);
        for (std::int32_t k = rowSpan.first; k < rowSpan.last; ++k) {
            const TPixel* line = source.ScanLine(k);
            std::uint64_t* out = sums.data();
            for (const Span& s : xs) {
                for (std::int32_t i = s.first; i < s.last; ++i) {
                    const TPixel p = line[i];
                    out[0] += p >> 24;
                    out[1] += (p >> 16) & 0xFF;
                    out[2] += (p >> 8) & 0xFF;
                    out[3] += p & 0xFF;
                }
                out += 4;
            }
        }
        TPixel* line = target.ScanLine(y);
        const std::uint64_t rowsCovered = static_cast<std::uint64_t>(rowSpan.last - rowSpan.first);
        const std::uint64_t* in = sums.data();
        for (std::int32_t x = 0; x < width; ++x, in += 4) {
            const Span s = xs[static_cast<std::size_t>(x)];
            const std::uint64_t n = rowsCovered * static_cast<std::uint64_t>(s.last - s.first);
            // Adding n / 2 rounds to nearest: a sum of 510 over 4 pixels gives 512 / 4 = 128, not
            // 127. n is at least 1 because no span is empty.
            const auto avg = [n](std::uint64_t v) { return static_cast<int>((v + n / 2) / n); };
            line[x] = pixelARGB(avg(in[0]), avg(in[1]), avg(in[2]), avg(in[3]));
        }
    }
    return target;
}
