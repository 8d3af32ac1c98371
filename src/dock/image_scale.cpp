#include "dock/image_scale.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace pilvo {

namespace {

// A premultiplied pixel spread over 64 bits, one channel per 16-bit lane, so one multiply weighs
// all four channels and nothing overflows (255 × 256 < 65536).
using Spread = std::uint64_t;

constexpr int weightBits = 8;
constexpr std::uint32_t weightOne = 1u << weightBits;
constexpr Spread laneMask = 0x00ff00ff00ff00ffull;

inline Spread spread(std::uint32_t pixel) {
    return (pixel & 0x00ff00ffull) | ((static_cast<Spread>(pixel) & 0xff00ff00ull) << 24);
}

inline std::uint32_t pack(Spread value) {
    return static_cast<std::uint32_t>((value & 0x00ff00ffull) | ((value >> 24) & 0xff00ff00ull));
}

// b's share is `weight` (0…256).
inline Spread mix(Spread a, Spread b, std::uint32_t weight) {
    return ((a * (weightOne - weight) + b * weight) >> weightBits) & laneMask;
}

struct Sample {
    int first;
    int second;
    std::uint32_t weight;
};

// Where each target pixel's centre falls between two source pixels.
std::vector<Sample> samples(int sourceLength, int targetLength) {
    std::vector<Sample> result(static_cast<std::size_t>(targetLength));
    const double step = static_cast<double>(sourceLength) / targetLength;
    for (int i = 0; i < targetLength; ++i) {
        const double position = std::clamp((i + 0.5) * step - 0.5, 0.0, sourceLength - 1.0);
        const int first = static_cast<int>(position);
        result[static_cast<std::size_t>(i)] = {
            first, std::min(first + 1, sourceLength - 1),
            static_cast<std::uint32_t>((position - first) * weightOne + 0.5)};
    }
    return result;
}

} // namespace

QImage ImageScale::bilinear(const QImage& source, QSize size, int rows) {
    rows = std::min(rows, size.height());
    if (source.isNull() || size.isEmpty() || rows <= 0) {
        return {};
    }
    const QImage input = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage output(size.width(), rows, QImage::Format_ARGB32_Premultiplied);
    const std::vector<Sample> columns = samples(input.width(), size.width());
    const std::vector<Sample> lines = samples(input.height(), size.height());
    std::vector<Spread> blended(static_cast<std::size_t>(input.width()));
    for (int y = 0; y < rows; ++y) {
        const Sample& line = lines[static_cast<std::size_t>(y)];
        const auto* upper = reinterpret_cast<const std::uint32_t*>(input.constScanLine(line.first));
        const auto* lower = reinterpret_cast<const std::uint32_t*>(input.constScanLine(line.second));
        for (std::size_t x = 0; x < blended.size(); ++x) {
            blended[x] = mix(spread(upper[x]), spread(lower[x]), line.weight);
        }
        auto* out = reinterpret_cast<std::uint32_t*>(output.scanLine(y));
        for (std::size_t x = 0; x < columns.size(); ++x) {
            const Sample& column = columns[x];
            out[x] = pack(mix(blended[static_cast<std::size_t>(column.first)],
                              blended[static_cast<std::size_t>(column.second)], column.weight));
        }
    }
    return output;
}

} // namespace pilvo
