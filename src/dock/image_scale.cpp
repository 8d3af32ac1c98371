#include "dock/image_scale.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define PILVO_IMAGE_SCALE_AVX2 1
#define PILVO_AVX2 __attribute__((target("avx2")))
#endif

namespace pilvo {

namespace {

using Path = ImageScale::Path;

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

// b's share is `weight` (0…256). Every channel of the result fits a byte again.
inline std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
    return pack(((spread(a) * (weightOne - weight) + spread(b) * weight) >> weightBits) & laneMask);
}

// Where a target pixel's centre falls: between source pixels `first` and `second` (the same pixel at
// the far edge), `weight` being the second's share.
struct Sample {
    int first;
    int second;
    std::uint32_t weight;
};

// A column's shares as 16-bit lanes: the first pixel's in the low four, the second's in the high four.
struct alignas(16) Shares {
    std::uint16_t lanes[8];
};

// Four columns whose pixels lie among eight neighbouring source pixels, made with one permute and one
// multiply-add: the picks (indices into those eight) gather each column's first and second pixel in
// turn, and the shares are the byte weights of their channels once interleaved, the first's then the
// second's. Both shares fit a byte (1…255): a column that takes one pixel alone takes it twice, half
// and half.
struct alignas(32) Quad {
    std::uint32_t picks[8];
    std::uint8_t shares[32];
};

// How the columns of a target row are made from a row of source pixels.
struct Columns {
    // What the plan is for: a tile and then its reflection ask for the same one.
    int sourceLength = 0;
    int targetLength = 0;
    Path path = Path::Portable;
    std::vector<Sample> samples;
    // The SSE2 kernel's columns run from where the AVX2 one stops up to `pairs`; each takes a pixel
    // and the next. Their shares, by column.
    std::size_t pairs = 0;
    std::vector<Shares> shares;
    // The AVX2 kernel's steps of eight columns, two quads each, and where each quad's eight pixels
    // start: the leading steps that fit, the last one taken back to end at the last column.
    std::size_t steps = 0;
    std::vector<Quad> quads;
    std::vector<int> bases;
};

// Per-thread buffers, kept between calls so that a frame allocates nothing but its results.
struct Scratch {
    Columns columns;
    std::vector<Sample> lines;
    std::vector<std::uint32_t> blended;
};

thread_local Scratch scratch;

// The first `count` of `targetLength` samples over `sourceLength` pixels.
void sample(int sourceLength, int targetLength, int count, std::vector<Sample>& result) {
    result.resize(static_cast<std::size_t>(count));
    const double step = static_cast<double>(sourceLength) / targetLength;
    for (int i = 0; i < count; ++i) {
        const double position = std::clamp((i + 0.5) * step - 0.5, 0.0, sourceLength - 1.0);
        const int first = static_cast<int>(position);
        result[static_cast<std::size_t>(i)] = {
            first, std::min(first + 1, sourceLength - 1),
            static_cast<std::uint32_t>((position - first) * weightOne + 0.5)};
    }
}

// Each kernel below takes pixels from `x` on, a step of several at a time, and returns where it
// stopped; a narrower one finishes the row. When the pixels left are fewer than a step but the run
// was at least one step long, the last step is taken back to end at the end of the run: it makes some
// pixels again, the same way.
struct Steps {
    std::size_t from;
    std::size_t end;
    std::size_t width;
    std::size_t count;

    std::size_t at(std::size_t step) const { return std::min(from + step * width, end - width); }
    std::size_t stop() const { return count > 0 ? end : from; }
};

Steps steps(std::size_t from, std::size_t end, std::size_t width) {
    return {from, end, width, end >= from + width ? (end - from + width - 1) / width : 0};
}

#if defined(__SSE2__)
inline void mixFourRows(const std::uint32_t* upper, const std::uint32_t* lower, std::uint32_t* out,
                        std::uint32_t weight, std::size_t x) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lowerShare = _mm_set1_epi16(static_cast<short>(weight));
    const __m128i upperShare = _mm_set1_epi16(static_cast<short>(weightOne - weight));
    const auto mixHalf = [&](__m128i a, __m128i b) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, upperShare), _mm_mullo_epi16(b, lowerShare)),
                              weightBits);
    };
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + x));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + x));
    const __m128i low = mixHalf(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
    const __m128i high = mixHalf(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(low, high));
}

std::size_t mixRowsSse2(const std::uint32_t* upper, const std::uint32_t* lower, std::uint32_t* out,
                        std::size_t width, std::uint32_t weight, std::size_t x) {
    const Steps run = steps(x, width, 4);
    for (std::size_t step = 0; step < run.count; ++step) {
        mixFourRows(upper, lower, out, weight, run.at(step));
    }
    return run.stop();
}

// Column `index`'s two source pixels spread to 16-bit lanes and weighed, not yet added.
inline __m128i weighedPair(const std::uint32_t* row, const Sample* columns, const Shares* shares,
                           std::size_t index) {
    const __m128i pair = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + columns[index].first));
    return _mm_mullo_epi16(_mm_unpacklo_epi8(pair, _mm_setzero_si128()),
                           _mm_load_si128(reinterpret_cast<const __m128i*>(shares + index)));
}

// Weighed pairs to two finished pixels, still spread: a's in the low half, b's in the high.
inline __m128i addPairs(__m128i a, __m128i b) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b)), weightBits);
}

inline void mixFourColumns(const std::uint32_t* row, const Sample* columns, const Shares* shares,
                           std::uint32_t* out, std::size_t x) {
    const __m128i low =
        addPairs(weighedPair(row, columns, shares, x), weighedPair(row, columns, shares, x + 1));
    const __m128i high =
        addPairs(weighedPair(row, columns, shares, x + 2), weighedPair(row, columns, shares, x + 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(low, high));
}

// Only for columns whose second pixel follows the first (from `x` to `pairs`).
std::size_t mixColumnsSse2(const std::uint32_t* row, const Sample* columns, const Shares* shares,
                           std::uint32_t* out, std::size_t pairs, std::size_t x) {
    const Steps run = steps(x, pairs, 4);
    for (std::size_t step = 0; step < run.count; ++step) {
        mixFourColumns(row, columns, shares, out, run.at(step));
    }
    return run.stop();
}
#endif

#if defined(PILVO_IMAGE_SCALE_AVX2)
// The AVX2 kernels weigh with an unsigned-by-signed byte multiply-add. Pixels enter with their top bit
// flipped (p − 128), so a sum of shares s and 256 − s comes out 32768 low, which in 16 bits is the top
// bit flipped again: after the shift by 8 and packing, one more flip gives the exact result.
PILVO_AVX2 inline __m256i flipped(__m256i bytes) {
    return _mm256_xor_si256(bytes, _mm256_set1_epi8(static_cast<char>(0x80)));
}

PILVO_AVX2 inline void mixEightRows(const std::uint32_t* upper, const std::uint32_t* lower,
                                    std::uint32_t* out, __m256i shares, std::size_t x) {
    const __m256i a = flipped(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper + x)));
    const __m256i b = flipped(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower + x)));
    const __m256i low =
        _mm256_srli_epi16(_mm256_maddubs_epi16(shares, _mm256_unpacklo_epi8(a, b)), weightBits);
    const __m256i high =
        _mm256_srli_epi16(_mm256_maddubs_epi16(shares, _mm256_unpackhi_epi8(a, b)), weightBits);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), flipped(_mm256_packus_epi16(low, high)));
}

// Only for weights 1…255, which mixRows() leaves to it.
PILVO_AVX2 std::size_t mixRowsAvx2(const std::uint32_t* upper, const std::uint32_t* lower, std::uint32_t* out,
                                   std::size_t width, std::uint32_t weight, std::size_t x) {
    const __m256i shares = _mm256_set1_epi16(static_cast<short>(weight << 8 | (weightOne - weight)));
    const Steps run = steps(x, width, 8);
    for (std::size_t step = 0; step < run.count; ++step) {
        mixEightRows(upper, lower, out, shares, run.at(step));
    }
    return run.stop();
}

// The quad's columns 0 1 | 2 3, spread and still flipped.
PILVO_AVX2 inline __m256i mixQuad(const std::uint32_t* row, const Quad& quad, int base) {
    // Per 128-bit lane: first and second pixel of a column, channel by channel.
    const __m256i interleave = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1,
                                                5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + base));
    const __m256i picked =
        _mm256_permutevar8x32_epi32(pixels, _mm256_load_si256(reinterpret_cast<const __m256i*>(quad.picks)));
    const __m256i paired = flipped(_mm256_shuffle_epi8(picked, interleave));
    const __m256i shares = _mm256_load_si256(reinterpret_cast<const __m256i*>(quad.shares));
    return _mm256_srli_epi16(_mm256_maddubs_epi16(shares, paired), weightBits);
}

// Eight columns a step, as two quads each; the plan's steps follow steps(0, width, 8) as far as they fit.
PILVO_AVX2 std::size_t mixColumnsAvx2(const std::uint32_t* row, const Quad* quads, const int* bases,
                                      std::uint32_t* out, std::size_t width, std::size_t count) {
    const Steps run = steps(0, width, 8);
    for (std::size_t step = 0; step < count; ++step, quads += 2, bases += 2) {
        // Packing leaves columns 0 1 4 5 | 2 3 6 7.
        const __m256i packed =
            _mm256_packus_epi16(mixQuad(row, quads[0], bases[0]), mixQuad(row, quads[1], bases[1]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + run.at(step)),
                            flipped(_mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0))));
    }
    return std::min(count * 8, width);
}

#endif

// The two source rows mixed, `weight` being the lower's share: `out`, or a source row itself where
// one of them has all the weight.
const std::uint32_t* mixRows(const std::uint32_t* upper, const std::uint32_t* lower, std::uint32_t* out,
                             std::size_t width, std::uint32_t weight, Path path) {
    if (weight == 0) {
        return upper;
    }
    if (weight == weightOne) {
        return lower;
    }
    std::size_t x = 0;
#if defined(PILVO_IMAGE_SCALE_AVX2)
    if (path >= Path::Avx2) {
        x = mixRowsAvx2(upper, lower, out, width, weight, x);
    }
#endif
#if defined(__SSE2__)
    if (path >= Path::Sse2) {
        x = mixRowsSse2(upper, lower, out, width, weight, x);
    }
#endif
    for (; x < width; ++x) {
        out[x] = mix(upper[x], lower[x], weight);
    }
    return out;
}

// The quad for the four columns from `columns`, if their pixels lie close enough (see Quad).
bool planQuad(const Sample* columns, int sourceLength, Quad& quad, int& base) {
    int lowest = columns[0].first;
    int highest = columns[0].second;
    for (std::size_t column = 1; column < 4; ++column) {
        lowest = std::min(lowest, columns[column].first);
        highest = std::max(highest, columns[column].second);
    }
    // The eight pixels stay inside the row, so the last quads start before their first column.
    base = std::min(lowest, sourceLength - 8);
    if (base < 0 || highest - base >= 8) {
        return false;
    }
    for (std::size_t column = 0; column < 4; ++column) {
        Sample at = columns[column];
        if (at.weight == 0 || at.weight == weightOne) {
            at.first = at.second = at.weight == 0 ? at.first : at.second;
            at.weight = weightOne / 2;
        }
        quad.picks[column * 2] = static_cast<std::uint32_t>(at.first - base);
        quad.picks[column * 2 + 1] = static_cast<std::uint32_t>(at.second - base);
        // The first's share in the low byte of each channel's pair, the second's in the high (AVX2
        // means x86, so the bytes of an integer lie low first).
        const std::uint64_t pair = at.weight << 8 | (weightOne - at.weight);
        const std::uint64_t channels = pair * 0x0001000100010001ull;
        std::memcpy(quad.shares + column * 8, &channels, sizeof channels);
    }
    return true;
}

void planColumns(int sourceLength, int targetLength, Path path, Columns& plan) {
    if (plan.sourceLength == sourceLength && plan.targetLength == targetLength && plan.path == path) {
        return;
    }
    plan.sourceLength = sourceLength;
    plan.targetLength = targetLength;
    plan.path = path;
    sample(sourceLength, targetLength, targetLength, plan.samples);
    const auto width = plan.samples.size();
    const Sample* samples = plan.samples.data();
    plan.steps = 0;
    if (path >= Path::Avx2) {
        const Steps run = steps(0, width, 8);
        plan.quads.resize(run.count * 2);
        plan.bases.resize(run.count * 2);
        for (; plan.steps < run.count; ++plan.steps) {
            const std::size_t x = run.at(plan.steps);
            const std::size_t quad = plan.steps * 2;
            if (!planQuad(samples + x, sourceLength, plan.quads[quad], plan.bases[quad]) ||
                !planQuad(samples + x + 4, sourceLength, plan.quads[quad + 1], plan.bases[quad + 1])) {
                break;
            }
        }
    }
    // The SSE2 kernel takes over where the AVX2 one stops.
    std::size_t pairs = std::min(plan.steps * 8, width);
    if (path >= Path::Sse2) {
        plan.shares.resize(width);
        for (; pairs < width && samples[pairs].second == samples[pairs].first + 1; ++pairs) {
            const auto second = static_cast<std::uint16_t>(samples[pairs].weight);
            const auto first = static_cast<std::uint16_t>(weightOne - second);
            plan.shares[pairs] = {{first, first, first, first, second, second, second, second}};
        }
    }
    plan.pairs = pairs;
}

// `out[x]` = the two pixels of `row` that column x samples, mixed.
void mixColumns(const std::uint32_t* row, const Columns& plan, std::uint32_t* out, Path path) {
    std::size_t x = 0;
#if defined(PILVO_IMAGE_SCALE_AVX2)
    if (path >= Path::Avx2) {
        x = mixColumnsAvx2(row, plan.quads.data(), plan.bases.data(), out, plan.samples.size(), plan.steps);
    }
#endif
#if defined(__SSE2__)
    if (path >= Path::Sse2) {
        x = mixColumnsSse2(row, plan.samples.data(), plan.shares.data(), out, plan.pairs, x);
    }
#else
    static_cast<void>(path);
#endif
    for (; x < plan.samples.size(); ++x) {
        const Sample& column = plan.samples[x];
        out[x] = mix(row[column.first], row[column.second], column.weight);
    }
}

} // namespace

ImageScale::Path ImageScale::fastestPath() {
#if defined(PILVO_IMAGE_SCALE_AVX2)
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    if (avx2) {
        return Path::Avx2;
    }
#endif
#if defined(__SSE2__)
    return Path::Sse2;
#else
    return Path::Portable;
#endif
}

QImage ImageScale::bilinear(const QImage& source, QSize size, int rows) {
    return bilinear(source, size, rows, fastestPath());
}

QImage ImageScale::bilinear(const QImage& source, QSize size, int rows, Path path) {
    rows = std::min(rows, size.height());
    if (source.isNull() || size.isEmpty() || rows <= 0) {
        return {};
    }
    path = std::min(path, fastestPath());
    const QImage input = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage output(size.width(), rows, QImage::Format_ARGB32_Premultiplied);
    if (output.isNull()) {
        return {};
    }
    const auto sourceWidth = static_cast<std::size_t>(input.width());
    const auto width = static_cast<std::size_t>(size.width());
    // At the same width every column samples its own pixel alone.
    const bool sameWidth = sourceWidth == width;
    if (!sameWidth) {
        planColumns(input.width(), size.width(), path, scratch.columns);
    }
    // A square scaled to a square samples its rows where it samples its columns.
    const bool squareColumns = !sameWidth && input.height() == input.width() && size.height() == size.width();
    if (!squareColumns) {
        sample(input.height(), size.height(), rows, scratch.lines);
    }
    const Sample* lines = squareColumns ? scratch.columns.samples.data() : scratch.lines.data();
    const uchar* inputBits = input.constBits();
    const auto inputStride = static_cast<std::size_t>(input.bytesPerLine());
    uchar* outputBits = output.bits();
    const auto outputStride = static_cast<std::size_t>(output.bytesPerLine());
    const auto sourceRow = [&](int index) {
        return reinterpret_cast<const std::uint32_t*>(inputBits +
                                                      inputStride * static_cast<std::size_t>(index));
    };
    const auto outputRow = [&](int y) {
        return reinterpret_cast<std::uint32_t*>(outputBits + outputStride * static_cast<std::size_t>(y));
    };
    if (sameWidth) {
        for (int y = 0; y < rows; ++y) {
            const Sample& line = lines[y];
            std::uint32_t* out = outputRow(y);
            const std::uint32_t* mixed =
                mixRows(sourceRow(line.first), sourceRow(line.second), out, width, line.weight, path);
            if (mixed != out) {
                std::memcpy(out, mixed, width * sizeof(std::uint32_t));
            }
        }
        return output;
    }
    // Two rows of blends in turn: the columns of one are read while the next is written, so the
    // reads never wait on stores still in flight.
    scratch.blended.resize(sourceWidth * 2);
    const auto blendRow = [&](int y) {
        const Sample& line = lines[y];
        std::uint32_t* into = scratch.blended.data() + sourceWidth * static_cast<std::size_t>(y % 2);
        return mixRows(sourceRow(line.first), sourceRow(line.second), into, sourceWidth, line.weight, path);
    };
    const std::uint32_t* mixed = blendRow(0);
    for (int y = 0; y < rows; ++y) {
        const std::uint32_t* next = y + 1 < rows ? blendRow(y + 1) : nullptr;
        mixColumns(mixed, scratch.columns, outputRow(y), path);
        mixed = next;
    }
    return output;
}

} // namespace pilvo
