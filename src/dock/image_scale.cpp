#include "dock/image_scale.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pilvo {

namespace {

// A premultiplied pixel spread over 64 bits, its bytes in 16-bit lanes in memory order, so one
// multiply weighs all four channels and nothing overflows (255 × 256 < 65536).
using Spread = std::uint64_t;

constexpr int weightBits = 8;
constexpr std::uint32_t weightOne = 1u << weightBits;
constexpr Spread laneMask = 0x00ff00ff00ff00ffull;

inline Spread spread(std::uint32_t pixel) {
    const Spread p = pixel;
    return (p & 0xffull) | ((p & 0xff00ull) << 8) | ((p & 0xff0000ull) << 16) | ((p & 0xff000000ull) << 24);
}

inline std::uint32_t pack(Spread value) {
    return static_cast<std::uint32_t>((value & 0xffull) | ((value >> 8) & 0xff00ull) |
                                      ((value >> 16) & 0xff0000ull) | ((value >> 24) & 0xff000000ull));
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

// `out[x]` = the two rows mixed, spread; four pixels at a time where the processor allows.
void mixRows(const std::uint32_t* upper, const std::uint32_t* lower, Spread* out, std::size_t width,
             std::uint32_t weight) {
    std::size_t x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i lowerShare = _mm_set1_epi16(static_cast<short>(weight));
    const __m128i upperShare = _mm_set1_epi16(static_cast<short>(weightOne - weight));
    const auto mixHalf = [&](__m128i a, __m128i b) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, upperShare), _mm_mullo_epi16(b, lowerShare)),
                              weightBits);
    };
    for (; x + 4 <= width; x += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         mixHalf(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 2),
                         mixHalf(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)));
    }
#endif
    for (; x < width; ++x) {
        out[x] = mix(spread(upper[x]), spread(lower[x]), weight);
    }
}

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

// `out[x]` = the two blended pixels of column x mixed; two at a time where the processor allows.
void mixColumns(const Spread* blended, const Sample* columns, std::uint32_t* out, std::size_t width) {
    std::size_t x = 0;
#if defined(__SSE2__)
    const __m128i one = _mm_set1_epi16(static_cast<short>(weightOne));
    for (; x + 2 <= width; x += 2) {
        const Sample& left = columns[x];
        const Sample& right = columns[x + 1];
        const auto at = [&](int index) {
            return static_cast<long long>(blended[static_cast<std::size_t>(index)]);
        };
        const __m128i first = _mm_set_epi64x(at(right.first), at(left.first));
        const __m128i second = _mm_set_epi64x(at(right.second), at(left.second));
        const auto r = static_cast<short>(right.weight);
        const auto l = static_cast<short>(left.weight);
        const __m128i share = _mm_set_epi16(r, r, r, r, l, l, l, l);
        const __m128i mixed = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(first, _mm_sub_epi16(one, share)), _mm_mullo_epi16(second, share)),
            weightBits);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(mixed, mixed));
    }
#endif
    for (; x < width; ++x) {
        const Sample& column = columns[x];
        out[x] = pack(mix(blended[static_cast<std::size_t>(column.first)],
                          blended[static_cast<std::size_t>(column.second)], column.weight));
    }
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
    const uchar* inputBits = input.constBits();
    const auto inputStride = static_cast<std::size_t>(input.bytesPerLine());
    uchar* outputBits = output.bits();
    const auto outputStride = static_cast<std::size_t>(output.bytesPerLine());
    for (int y = 0; y < rows; ++y) {
        const Sample& line = lines[static_cast<std::size_t>(y)];
        const auto* upper = reinterpret_cast<const std::uint32_t*>(
            inputBits + inputStride * static_cast<std::size_t>(line.first));
        const auto* lower = reinterpret_cast<const std::uint32_t*>(
            inputBits + inputStride * static_cast<std::size_t>(line.second));
        mixRows(upper, lower, blended.data(), blended.size(), line.weight);
        auto* out = reinterpret_cast<std::uint32_t*>(outputBits + outputStride * static_cast<std::size_t>(y));
        mixColumns(blended.data(), columns.data(), out, columns.size());
    }
    return output;
}

} // namespace pilvo
