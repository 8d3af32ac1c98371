/*
 * Tests how DockArtwork fits images to a square canvas of 512 pixels and how it caches the
 * results. The geometry tests draw one opaque block, normalise it and measure where it ends up.
 * The cache tests tell a reused result from a new one by comparing object addresses, and use a
 * weak pointer to see when a result is released. The cache is reached through static functions and
 * outlives a single test, so each test uses keys of its own.
 */
#include "model/dock_artwork.h"
#include "support/event_wait.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace pilvo {
namespace {

QImage canvasWith(QSize size, const QRect& block, int alpha = 255) {
    QImage image(size, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Source mode writes the colour with its alpha as given instead of blending it. An empty block
    // leaves the canvas transparent.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(block, QColor(0, 0, 0, alpha));
    return image;
}

struct Edges {
    double left, top, right, bottom;
};

// Smooth scaling blurs an edge over one source pixel; half coverage marks where the edge lies.
constexpr int halfCoverage = 128;

// Covered pixels as edges: left and top of the first, right and bottom past the last.
Edges coveredEdges(const QImage& image) {
    // Start values beyond the image on both sides let the first covered pixel set all four. If
    // none is covered, the edges come back reversed: for 512 x 512 the left is 512 and the right
    // 0.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) >= halfCoverage) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return {double(left), double(top), double(right + 1), double(bottom + 1)};
}

// One image to normalise and where its block should land. A source that is not square is fitted to
// the canvas first: 512 x 256 gets transparent space above and below, and the crop keeps 4 pixels
// of it. Its bottom is therefore expected at 497.92, which is 501.76 minus 4 x 0.96.
struct GeometryCase {
    const char* name;
    QSize sourceSize;
    QRect block;
    Edges expected; // in the result, top-left origin
};

class NormalizedGeometry : public testing::TestWithParam<GeometryCase> {};

// The block at the corner shows the numbers: with a margin of 4 pixels only on the right and
// below, the crop is 104 x 54 and the scale 491.52 / 104 = 4.726. The block becomes 472.6 wide,
// from 10.24 to 482.86, and its bottom lies 4 x 4.726 = 18.9 above the baseline at 501.76.
TEST_P(NormalizedGeometry, ContentIsCroppedScaledAndStandsOnTheBaseline) {
    const GeometryCase& row = GetParam();
    const ImageRef source = makeImageRef(canvasWith(row.sourceSize, row.block));

    const ImageRef result = DockArtwork::image(source, QString::fromLatin1(row.name));

    ASSERT_NE(result, source);
    EXPECT_EQ(result->size(), QSize(512, 512));
    const Edges edges = coveredEdges(*result);
    EXPECT_NEAR(edges.left, row.expected.left, 1.0);
    EXPECT_NEAR(edges.top, row.expected.top, 1.0);
    EXPECT_NEAR(edges.right, row.expected.right, 1.0);
    EXPECT_NEAR(edges.bottom, row.expected.bottom, 1.0);
}

// A 108 x 58 crop scaled by 491.52 / 108 puts the 100 x 50 block 18.2 pixels inside the crop, whose
// lower-left corner sits at (10.24, 10.24) from the bottom left.
INSTANTIATE_TEST_SUITE_P(DockArtwork, NormalizedGeometry,
                         testing::Values(GeometryCase{"interior_block_keeps_its_margins",
                                                      {512, 512},
                                                      {200, 300, 100, 50},
                                                      {28.44, 256.0, 483.56, 483.56}},
                                         GeometryCase{
                                             "block_at_the_corner_loses_the_margin_beyond_the_canvas",
                                             {512, 512},
                                             {0, 0, 100, 50},
                                             {10.24, 246.55, 482.86, 482.86}},
                                         GeometryCase{"tall_block_at_the_right_edge_is_centred",
                                                      {512, 512},
                                                      {412, 0, 100, 512},
                                                      {209.92, 10.24, 305.92, 501.76}},
                                         GeometryCase{"wide_image_stands_on_the_baseline",
                                                      {512, 256},
                                                      {0, 0, 512, 256},
                                                      {10.24, 252.16, 501.76, 497.92}},
                                         GeometryCase{"small_image_is_fitted_to_the_canvas_first",
                                                      {64, 64},
                                                      {0, 0, 64, 64},
                                                      {10.24, 10.24, 501.76, 501.76}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(DockArtwork, AlphaAboveTwentyCountsAsVisible) {
    const ImageRef faint = makeImageRef(canvasWith({512, 512}, {100, 100, 1, 1}, 20));
    const ImageRef visible = makeImageRef(canvasWith({512, 512}, {100, 100, 1, 1}, 21));

    EXPECT_EQ(DockArtwork::image(faint, QStringLiteral("alpha-20")), faint);
    const ImageRef normalized = DockArtwork::image(visible, QStringLiteral("alpha-21"));
    ASSERT_NE(normalized, visible);
    // The 9 x 9 crop around the pixel fills the content box; the pixel covers its middle ninth.
    EXPECT_NEAR(qAlpha(normalized->pixel(256, 256)), 21, 3);
    // The pixel is enlarged by 491.52 / 9 = 54.6, so it covers about 229 to 283, and 200 lies in
    // the margin.
    EXPECT_EQ(qAlpha(normalized->pixel(200, 256)), 0);
}

TEST(DockArtwork, ImagesThatCannotBeNormalisedAreReturnedAsTheyAre) {
    const ImageRef transparent = makeImageRef(canvasWith({512, 512}, {}));
    const ImageRef empty = makeImageRef(QImage());

    EXPECT_EQ(DockArtwork::image(transparent, QStringLiteral("transparent")), transparent);
    EXPECT_EQ(DockArtwork::image(empty, QStringLiteral("empty")), empty);
    EXPECT_EQ(DockArtwork::image(transparent, QStringLiteral("transparent")), transparent);
}

TEST(DockArtwork, CacheHitsOnlyForTheSameObjectOfTheSameSize) {
    const QImage pixels = canvasWith({512, 512}, {10, 10, 200, 200});
    auto mutableSource = std::make_shared<QImage>(pixels);
    const ImageRef source = mutableSource;
    const QString key = QStringLiteral("cache");

    const ImageRef first = DockArtwork::image(source, key);
    EXPECT_EQ(DockArtwork::image(source, key), first);

    // Equal pixels in another object are no hit. The call also moves the key to that object, so
    // source must then get a result of its own again rather than the lookalike's.
    const ImageRef lookalike = DockArtwork::image(makeImageRef(pixels), key);
    EXPECT_NE(lookalike, first);

    const ImageRef again = DockArtwork::image(source, key);
    EXPECT_NE(again, lookalike);
    mutableSource->setDevicePixelRatio(2); // now 256 x 256 points
    EXPECT_NE(DockArtwork::image(source, key), again);
}

TEST(DockArtwork, OneImageObjectIsNormalisedOnceWhateverItsKeys) {
    const ImageRef icon = makeImageRef(canvasWith({256, 256}, {20, 20, 100, 100}));
    const ImageRef first = DockArtwork::image(icon, QStringLiteral("/Items/One.txt"));
    // Nothing was requested under this key before; the hit comes from the image object alone.
    EXPECT_EQ(DockArtwork::cachedImage(icon, QStringLiteral("/Items/Two.txt")), first);
    EXPECT_EQ(DockArtwork::image(icon, QStringLiteral("/Items/Two.txt")), first);
}

// The model keeps every look of the Trash; the results of looks no key shows are not kept.
TEST(DockArtwork, AResultIsLetGoOnceNoKeyShowsItsImage) {
    const ImageRef empty = makeImageRef(canvasWith({256, 256}, {20, 20, 100, 100}));
    const ImageRef full = makeImageRef(canvasWith({256, 256}, {30, 30, 90, 90}));

    // The returned ImageRef dies at the end of the statement, so from here on only the cache can
    // keep the result alive.
    std::weak_ptr<const QImage> result = DockArtwork::image(empty, QStringLiteral("trash-moved"));
    DockArtwork::image(full, QStringLiteral("trash-moved"));
    EXPECT_TRUE(result.expired()) << "a key that moves to another image lets go";

    result = DockArtwork::image(empty, QStringLiteral("trash-shared"));
    DockArtwork::image(empty, QStringLiteral("window-shared"));
    DockArtwork::image(full, QStringLiteral("trash-shared"));
    ASSERT_FALSE(result.expired()) << "another key still shows the image";
    EXPECT_EQ(DockArtwork::cachedImage(empty, QStringLiteral("window-shared")), result.lock());

    result = DockArtwork::image(empty, QStringLiteral("trash-retained"));
    // Both keys show empty, so both must be left out for its result to go. Subtracting them from
    // the cached keys leaves the entries of other tests alone.
    DockArtwork::retain(DockArtwork::cachedKeys() -
                        QSet<QString>{QStringLiteral("trash-retained"), QStringLiteral("window-shared")});
    EXPECT_TRUE(result.expired()) << "a key left out of the dock lets go";
}

TEST(DockArtwork, PreparedImagesAreCachedBeforeTheCallerHears) {
    const ImageRef visible = makeImageRef(canvasWith({300, 200}, {40, 30, 100, 120}));
    const ImageRef transparent = makeImageRef(canvasWith({64, 64}, {}));
    const QString key = QStringLiteral("/Applications/Prepared.app");
    // nullopt means not prepared yet, which differs from an image that was examined and kept as it
    // is.
    EXPECT_EQ(DockArtwork::cachedImage(visible, key), std::nullopt);

    int calls = 0;
    // The list holds one image twice and a null, and neither may upset the preparation. The
    // callbacks add 1 and 10, so 11 shows that both have run.
    DockArtwork::prepare({visible, transparent, visible, nullptr}, [&calls] { ++calls; });
    // Asked again while the first is still being prepared: nothing is normalised twice, and this
    // caller hears after the first.
    DockArtwork::prepare({visible}, [&calls] { calls += 10; });
    ASSERT_TRUE(waitUntil([&] { return calls == 11; }));

    const std::optional<ImageRef> prepared = DockArtwork::cachedImage(visible, key);
    ASSERT_TRUE(prepared.has_value());
    EXPECT_NE(*prepared, visible);
    EXPECT_EQ((*prepared)->size(), QSize(DockArtwork::canvasSide, DockArtwork::canvasSide));
    EXPECT_EQ(DockArtwork::image(visible, key), *prepared);
    EXPECT_EQ(DockArtwork::cachedImage(transparent, key), transparent) << "kept as it is";
}

} // namespace
} // namespace pilvo
