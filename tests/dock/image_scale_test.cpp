/*
 * Checks the scaler bit for bit against a slow reference that handles one channel at a time.
 * Random pictures from fixed seeds go through both, and firstDifference turns the first unequal
 * pixel into text, so an empty string means a match. The parameterized tests repeat this for each
 * instruction path; the later ones cover format conversion, work reused between calls, threads,
 * and plain pictures with known answers. A change to the rounding has to be made in the reference
 * and the paths together.
 */
#include "dock/image_scale.h"

#include <QPainter>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace pilvo {
namespace {

using Path = ImageScale::Path;

// The scaling written out channel by channel: each target pixel's centre mapped to the source,
// the two rows around it mixed first and cut to a byte, then the two columns. Weights are 256ths.
QImage referenceScale(const QImage& source, QSize size, int rows) {
    struct Sample {
        int first;
        int second;
        std::uint32_t weight;
    };
    // Pixel centres sit at half positions, hence the added and removed 0.5. From 128 to 96 pixels
    // the step is 1.333, so i = 0 lands at 0.167 and gives pixels 0 and 1 with weight 43. The
    // clamp catches positions outside the first and last centres, as when enlarging, and second
    // stops at the last pixel, so a source one pixel long reads pixel 0 twice. The rounded weight
    // can reach 256, which takes second alone.
    const auto sampleAt = [](int sourceLength, int targetLength, int i) {
        const double step = static_cast<double>(sourceLength) / targetLength;
        const double position = std::clamp((i + 0.5) * step - 0.5, 0.0, sourceLength - 1.0);
        const int first = static_cast<int>(position);
        return Sample{first, std::min(first + 1, sourceLength - 1),
                      static_cast<std::uint32_t>((position - first) * 256 + 0.5)};
    };
    // The weights add up to 256, so two equal bytes come out unchanged, 255 included. The shift
    // cuts the fraction: 0 and 255 at weight 128 give 32640 >> 8 = 127.
    const auto mix = [](std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
        return (a * (256 - weight) + b * weight) >> 8;
    };
    const QImage input = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage result(size.width(), std::min(rows, size.height()), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < result.height(); ++y) {
        // Positions follow the full target height, not the rows made, so a shortened result is the
        // top of the full picture and not a squeezed one.
        const Sample line = sampleAt(input.height(), size.height(), y);
        const auto* upper = reinterpret_cast<const std::uint32_t*>(input.constScanLine(line.first));
        const auto* lower = reinterpret_cast<const std::uint32_t*>(input.constScanLine(line.second));
        auto* out = reinterpret_cast<std::uint32_t*>(result.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const Sample column = sampleAt(input.width(), size.width(), x);
            std::uint32_t pixel = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                // Rows before columns matters because each mix cuts its result. With both weights
                // 128, an upper pair 1, 1 and a lower pair 0, 2 give 0 and 1, then 0; columns
                // first would give 1 and 1, then 1.
                const auto blend = [&](int at) {
                    return mix(upper[at] >> shift & 0xff, lower[at] >> shift & 0xff, line.weight);
                };
                pixel |= mix(blend(column.first), blend(column.second), column.weight) << shift;
            }
            out[x] = pixel;
        }
    }
    return result;
}

// Bytes that are often 0 or 255, where the arithmetic is at its limits, and anything otherwise; not
// necessarily valid premultiplied colour, which the scaling must not care about.
void fillRandomly(std::uint32_t* pixels, std::size_t count, std::mt19937& random) {
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t pixel = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const std::uint32_t roll = random() % 4;
            const std::uint32_t byte = roll == 0 ? 0 : roll == 1 ? 255 : random() % 256;
            pixel |= byte << shift;
        }
        pixels[i] = pixel;
    }
}

QImage randomImage(QSize size, std::mt19937& random) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        fillRandomly(reinterpret_cast<std::uint32_t*>(image.scanLine(y)),
                     static_cast<std::size_t>(size.width()), random);
    }
    return image;
}

// Where two images first differ, or empty when they are the same.
std::string firstDifference(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size() || actual.format() != expected.format()) {
        return "size or format differs";
    }
    for (int y = 0; y < actual.height(); ++y) {
        const auto* a = reinterpret_cast<const std::uint32_t*>(actual.constScanLine(y));
        const auto* e = reinterpret_cast<const std::uint32_t*>(expected.constScanLine(y));
        for (int x = 0; x < actual.width(); ++x) {
            if (a[x] != e[x]) {
                return QStringLiteral("(%1, %2): %3 instead of %4")
                    .arg(x)
                    .arg(y)
                    .arg(a[x], 8, 16, QLatin1Char('0'))
                    .arg(e[x], 8, 16, QLatin1Char('0'))
                    .toStdString();
            }
        }
    }
    return {};
}

// target is the full size that sets the scale; rows is how many of its lines, counted from the
// top, are made.
struct ScaleCase {
    QSize source;
    QSize target;
    int rows;
};

std::string describe(const ScaleCase& c) {
    return QStringLiteral("%1x%2 to %3x%4, %5 rows")
        .arg(c.source.width())
        .arg(c.source.height())
        .arg(c.target.width())
        .arg(c.target.height())
        .arg(c.rows)
        .toStdString();
}

// The dock's own sizes, edges of the scaling, and many random ones, mostly between half and double.
// 19 to 9 is the one width where the AVX2 columns stop short of the last few.
std::vector<ScaleCase> scaleCases() {
    std::vector<ScaleCase> cases = {
        {{128, 128}, {96, 96}, 96}, {{128, 128}, {72, 72}, 72},   {{64, 64}, {56, 56}, 56},
        {{128, 128}, {96, 96}, 30}, {{256, 256}, {192, 192}, 15}, {{1, 1}, {5, 3}, 3},
        {{1, 9}, {4, 4}, 4},        {{9, 1}, {4, 4}, 4},          {{7, 5}, {7, 9}, 9},
        {{40, 40}, {40, 40}, 40},   {{9, 30}, {17, 30}, 30},      {{200, 20}, {40, 10}, 10},
        {{8, 8}, {5, 5}, 5},        {{7, 7}, {5, 5}, 5},          {{100, 3}, {301, 1}, 1},
        {{129, 64}, {97, 48}, 48},  {{33, 47}, {19, 61}, 61},     {{17, 17}, {16, 16}, 16},
        {{19, 5}, {9, 4}, 4},
    };
    // The fixed seed repeats the same list in every run, so a case named in a failure can be found
    // again.
    std::mt19937 random(42);
    const auto between = [&](int low, int high) {
        return low + static_cast<int>(random() % (high - low + 1));
    };
    for (int i = 0; i < 200; ++i) {
        const QSize source(between(1, 160), between(1, 80));
        const auto near = [&](int length) {
            // Every fifth case goes from a single pixel up to three times the length. The others
            // stay between half, rounded up, and double: 7 gives 4 to 14, and 1 can't shrink to 0.
            return i % 5 == 0 ? between(1, 3 * length) : between((length + 1) / 2, 2 * length);
        };
        const QSize target(near(source.width()), near(source.height()));
        cases.push_back({source, target, i % 3 == 0 ? between(1, target.height()) : target.height()});
    }
    return cases;
}

class ImageScalePathTest : public ::testing::TestWithParam<Path> {
protected:
    void SetUp() override {
        // The comparison needs the paths declared from least to most demanding. Skipping in SetUp
        // keeps the test body from running at all.
        if (GetParam() > ImageScale::fastestPath()) {
            GTEST_SKIP() << "this processor lacks the instructions";
        }
    }
};

TEST_P(ImageScalePathTest, GivesExactlyTheChannelByChannelResult) {
    std::mt19937 random(7);
    for (const ScaleCase& c : scaleCases()) {
        const QImage source = randomImage(c.source, random);
        EXPECT_EQ(firstDifference(ImageScale::bilinear(source, c.target, c.rows, GetParam()),
                                  referenceScale(source, c.target, c.rows)),
                  "")
            << describe(c);
    }
}

// Rows padded past their width, in a buffer that ends at the last pixel, so any read beyond a row or
// the picture shows as a wrong pixel or an error of the address checker.
TEST_P(ImageScalePathTest, ReadsOnlyThePixelsOfEachRow) {
    std::mt19937 random(11);
    for (const ScaleCase& c : std::vector<ScaleCase>{{{8, 6}, {5, 4}, 4},
                                                     {{37, 9}, {29, 7}, 7},
                                                     {{64, 20}, {48, 15}, 15},
                                                     {{12, 12}, {12, 7}, 7},
                                                     {{61, 3}, {91, 5}, 5}}) {
        // The stride is counted in pixels here and turned into bytes for QImage. For the 8x6 case
        // it is 11, and the buffer holds 11 * 5 + 8 = 63 pixels, with no padding after the last
        // row. The padding between rows is filled with random values too, so using it changes the
        // result.
        const int stride = c.source.width() + 3;
        std::vector<std::uint32_t> pixels(
            static_cast<std::size_t>(stride * (c.source.height() - 1) + c.source.width()));
        fillRandomly(pixels.data(), pixels.size(), random);
        // QImage borrows this buffer without copying it, so pixels has to outlive source.
        const QImage source(reinterpret_cast<const uchar*>(pixels.data()), c.source.width(),
                            c.source.height(), stride * 4, QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(firstDifference(ImageScale::bilinear(source, c.target, c.rows, GetParam()),
                                  referenceScale(source, c.target, c.rows)),
                  "")
            << describe(c);
    }
}

// The result ends the name of each generated test, so it has to be unique and free of spaces and
// punctuation.
std::string pathName(const ::testing::TestParamInfo<Path>& tested) {
    switch (tested.param) {
    case Path::Portable:
        return "Portable";
    case Path::Sse2:
        return "Sse2";
    case Path::Avx2:
        return "Avx2";
    }
    return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(Paths, ImageScalePathTest, ::testing::Values(Path::Portable, Path::Sse2, Path::Avx2),
                         pathName);

TEST(ImageScaleTest, ConvertsOtherFormatsFirst) {
    std::mt19937 random(3);
    // Straight colours have to be premultiplied before blending, or the colour of transparent
    // pixels would bleed into their neighbours. The expected picture is therefore built from the
    // converted source.
    QImage straight(45, 30, QImage::Format_ARGB32);
    for (int y = 0; y < straight.height(); ++y) {
        for (int x = 0; x < straight.width(); ++x) {
            straight.setPixel(x, y,
                              qRgba(static_cast<int>(random() % 256), static_cast<int>(random() % 256),
                                    static_cast<int>(random() % 256), static_cast<int>(random() % 256)));
        }
    }
    const QImage premultiplied = straight.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(firstDifference(ImageScale::bilinear(straight, QSize(31, 22), 22),
                              referenceScale(premultiplied, QSize(31, 22), 22)),
              "");
}

// Consecutive calls may share the work that depends only on the sizes and the path, as a tile and its
// reflection do; each call still gets exactly its own result.
TEST(ImageScaleTest, ReusesWorkOnlyForTheSameSizesAndPath) {
    std::mt19937 random(9);
    const QImage square = randomImage(QSize(128, 128), random);
    const QImage narrower = randomImage(QSize(120, 128), random);
    struct Call {
        const QImage& source;
        QSize target;
        int rows;
        Path path;
    };
    // The order is part of the test. Neighbouring calls change first the rows alone, then the
    // source width, the target width, and the path there and back, so anything wrongly kept from
    // the call before would show.
    const std::vector<Call> calls = {
        {square, {96, 96}, 96, Path::Avx2},       {square, {96, 96}, 30, Path::Avx2},
        {narrower, {96, 96}, 96, Path::Avx2},     {narrower, {97, 96}, 20, Path::Avx2},
        {narrower, {97, 96}, 20, Path::Sse2},     {narrower, {97, 96}, 20, Path::Avx2},
        {narrower, {97, 96}, 20, Path::Portable}, {square, {96, 80}, 80, Path::Avx2},
    };
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const Call& call = calls[i];
        EXPECT_EQ(firstDifference(ImageScale::bilinear(call.source, call.target, call.rows, call.path),
                                  referenceScale(call.source, call.target, call.rows)),
                  "")
            << "call " << i;
    }
}

// Each thread keeps its own working buffers: threads scaling different sizes at once still get
// exactly their own pictures.
TEST(ImageScaleTest, GivesTheSameResultsOnSeveralThreadsAtOnce) {
    std::mt19937 random(5);
    std::vector<ScaleCase> cases = scaleCases();
    // Keeps the 19 written-out cases and the first five random ones.
    cases.resize(24);
    std::vector<QImage> sources;
    std::vector<QImage> expected;
    for (const ScaleCase& c : cases) {
        sources.push_back(randomImage(c.source, random));
        expected.push_back(referenceScale(sources.back(), c.target, c.rows));
    }
    // Mismatches are counted across the threads and asserted once, after the joins.
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    for (std::size_t thread = 0; thread < 4; ++thread) {
        threads.emplace_back([&, thread] {
            for (int round = 0; round < 20; ++round) {
                // Threads 0 and 2 walk the even cases, 1 and 3 the odd ones, so two threads may
                // read the same source at once while others scale different sizes.
                for (std::size_t i = thread; i < cases.size(); i += 2) {
                    const QImage scaled = ImageScale::bilinear(sources[i], cases[i].target, cases[i].rows);
                    if (!firstDifference(scaled, expected[i]).empty()) {
                        ++wrong;
                    }
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

TEST(ImageScaleTest, KeepsFlatColourExactAndEdgesInPlace) {
    QImage source(200, 100, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::transparent);
    const QColor translucent(255, 0, 0, 128);
    // The temporary QPainter ends with this statement, so painting is finished before the pixel is
    // read and the picture scaled.
    QPainter(&source).fillRect(0, 0, 100, 100, translucent);
    const QRgb expected = source.pixel(10, 10);
    for (const QSize size : {QSize(100, 50), QSize(150, 75), QSize(300, 150)}) {
        const QImage scaled = ImageScale::bilinear(source, size, size.height());
        ASSERT_EQ(scaled.size(), size);
        // The colour edge at 100 lands on half. Pixels right beside it may mix both sides, so the
        // checks keep a little away: at width 150, x = 73 maps to 97.5 and reads columns 97 and
        // 98, while x = 76 maps to 101.5 and reads 101 and 102.
        const int half = size.width() / 2;
        EXPECT_EQ(scaled.pixel(1, 1), expected) << size.width();
        EXPECT_EQ(scaled.pixel(half - 2, size.height() - 1), expected) << size.width();
        EXPECT_EQ(qAlpha(scaled.pixel(half + 1, 1)), 0) << size.width();
    }
}

// The row count is capped at the target height, so asking for 300 gives 100, while zero rows or a
// null source gives a null picture.
TEST(ImageScaleTest, MakesOnlyTheRowsAskedFor) {
    QImage source(64, 64, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::white);
    EXPECT_EQ(ImageScale::bilinear(source, QSize(100, 100), 30).size(), QSize(100, 30));
    EXPECT_EQ(ImageScale::bilinear(source, QSize(100, 100), 300).size(), QSize(100, 100));
    EXPECT_TRUE(ImageScale::bilinear(source, QSize(100, 100), 0).isNull());
    EXPECT_TRUE(ImageScale::bilinear(QImage(), QSize(100, 100), 10).isNull());
}

} // namespace
} // namespace pilvo
