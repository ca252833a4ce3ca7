// The picture-to-depth conversion: the saver's map of a picture is what the loader reads from the
// BMP that sorvane-tool convert writes of it, and it rains upright.
#include "depth/BmpLoader.h"
#include "depth/PictureDepth.h"
#include "depth/SampleImages.h"

#include "common/Ending.h"

#include <gtest/gtest.h>

#include <numeric>

namespace sorvane {
namespace {

// Colours that change with x and y in a way no mirror or turn preserves, some of them part or
// wholly transparent.
RgbaPicture Pattern(int width, int height)
{
    RgbaPicture picture{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &picture.rgba[(std::size_t(y) * width + x) * 4];
            p[0] = std::uint8_t(x * 5 + y);
            p[1] = std::uint8_t(y * 7 + x * x);
            p[2] = std::uint8_t(x * y);
            p[3] = std::uint8_t(x % 7 == 3 ? 0 : x % 5 == 1 ? 128 : 255);
        }
    }
    return picture;
}

// The steps convert took before the conversion moved into the core, one after the other.
std::vector<std::uint8_t> ConvertBmp(const RgbaPicture& picture, int size)
{
    auto gray = SquareResample(LuminanceOf(picture.rgba, picture.width, picture.height), picture.width,
                               picture.height, size);
    return EncodeGrayBmp(size, size, MirrorRows(gray, size, size));
}

TEST(DepthMapFromPicture, IsWhatTheLoaderReadsFromTheBmpConvertWrites)
{
    struct Case {
        int width, height, size;
    } cases[] = {
        {640, 480, 256}, // wide, shrunk
        {300, 700, 256}, // tall, shrunk
        {256, 256, 256}, // the same size
        {48, 32, 64},    // grown
        {97, 101, 32},   // odd sides, shrunk
        {50, 40, 30},    // rows padded: the loader reads the padding as levels
        {1, 1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " to " +
                     std::to_string(c.size));
        const RgbaPicture picture = Pattern(c.width, c.height);
        const DepthMap expected = LoadDepthMapFromMemory(ConvertBmp(picture, c.size), "converted.bmp");
        const DepthMap map = DepthMapFromPicture(picture, c.size);
        EXPECT_EQ(map.Width, expected.Width);
        EXPECT_EQ(map.Height, expected.Height);
        EXPECT_EQ(map.Pixels, expected.Pixels);
        EXPECT_EQ(DepthBmpOfGray(SquareGray(picture, c.size), c.size), ConvertBmp(picture, c.size));
    }
}

TEST(DepthMapFromPicture, RainsUprightWithTheBrightCornerTopLeft)
{
    // Black, with the top-left quarter of the centred square white: in the map, row r and column
    // c are where the rain draws them, so the bright levels must be in its top-left quarter.
    const int width = 400, height = 256, left = (width - height) / 2;
    RgbaPicture picture{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4, 0)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &picture.rgba[(std::size_t(y) * width + x) * 4];
            const bool white = y < height / 2 && x >= left && x < left + height / 2;
            p[0] = p[1] = p[2] = white ? 255 : 0;
            p[3] = 255;
        }
    }
    const DepthMap map = DepthMapFromPicture(picture);
    ASSERT_EQ(map.Width, DepthMapSide);
    ASSERT_EQ(map.Height, DepthMapSide);
    auto quarter = [&](int top, int left_column) {
        long sum = 0;
        for (int r = top; r < top + 128; ++r)
            for (int c = left_column; c < left_column + 128; ++c)
                sum += map.Pixels[std::size_t(r) * 256 + c];
        return sum / (128 * 128);
    };
    EXPECT_EQ(quarter(0, 0), 255);
    EXPECT_EQ(quarter(0, 128), 0);
    EXPECT_EQ(quarter(128, 0), 0);
    EXPECT_EQ(quarter(128, 128), 0);
}

TEST(SquareGray, WeighsTheChannelsAndPutsTransparentPartsOverBlack)
{
    struct Case {
        std::uint8_t r, g, b, a;
        int gray;
    } cases[] = {
        {255, 0, 0, 255, 76},  {0, 255, 0, 255, 150},     {0, 0, 255, 255, 29},
        {255, 255, 255, 0, 0}, {200, 200, 200, 128, 100},
    };
    for (const auto& c : cases) {
        const RgbaPicture pixel{1, 1, {c.r, c.g, c.b, c.a}};
        EXPECT_EQ(SquareGray(pixel, 1), std::vector<std::uint8_t>{std::uint8_t(c.gray)})
            << int(c.r) << " " << int(c.g) << " " << int(c.b) << " " << int(c.a);
    }
}

TEST(DepthMapFromPicture, ASizeWhoseBmpTheLoaderRefusesIsRefusedTheSameWay)
{
    // 5 x 5: rows of 15 bytes padded to 16, 80 bytes that are no whole number of 3-byte pixels.
    const RgbaPicture picture = Pattern(20, 20);
    EXPECT_THROW(LoadDepthMapFromMemory(ConvertBmp(picture, 5), "picture"), RunTimeError);
    EXPECT_THROW(DepthMapFromPicture(picture, 5), RunTimeError);
}

} // namespace
} // namespace sorvane
