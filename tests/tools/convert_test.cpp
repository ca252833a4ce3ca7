// sorvane-tool convert run as a separate process on pictures the tests make themselves: size,
// levels, crop, mirror, invert, a photo's EXIF orientation, PGM, and refusals.
#include "tests/PictureFiles.h"
#include "tests/tools/ToolRun.h"

#include "depth/BmpLoader.h"
#include "depth/DepthMap.h"
#include "platform/platform.h"

#include <gtest/gtest.h>
// Only to read back what the tool wrote, with a reader of its own.
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

namespace {

using namespace sorvane::tool_testing;

// A 48 x 32 picture whose centred square is columns 8..39. Everything outside it is white, so a
// wrong crop shows; inside, the colour changes with x and y in a way no mirror or turn preserves.
// One column is fully transparent and one half transparent.
constexpr int PictureWidth = 48, PictureHeight = 32, CropLeft = 8;

void PicturePixel(int x, int y, std::uint8_t* rgba)
{
    bool inside = x >= CropLeft && x < CropLeft + PictureHeight;
    rgba[0] = inside ? std::uint8_t(x * 5) : 255;
    rgba[1] = inside ? std::uint8_t(y * 7) : 255;
    rgba[2] = inside ? std::uint8_t(x * y) : 255;
    rgba[3] = x == 10 ? 0 : x == 11 ? 128 : 255;
}

double PictureGray(int x, int y)
{
    std::uint8_t p[4];
    PicturePixel(x, y, p);
    return (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) * p[3] / 255.0;
}

void WritePicture(const fs::path& path)
{
    sorvane::RgbaPicture picture{PictureWidth, PictureHeight, Bytes(PictureWidth * PictureHeight * 4)};
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x)
            PicturePixel(x, y, &picture.rgba[(y * PictureWidth + x) * 4]);
    WriteBytes(path, sorvane::testing::EncodePicture(picture, "png"));
}

struct ConvertCase {
    const char* name;
    int size;
    bool invert;
    // The saver's level at (r, c), and how far off it may be.
    std::function<double(int r, int c)> expected;
    double tolerance;
};

TEST_F(ToolTest, ConvertCropsResamplesAndMirrorsSoTheSaverShowsThePictureUpright)
{
    WritePicture(dir / "picture.png");
    auto same = [](int r, int c) { return PictureGray(CropLeft + c, r); };
    const ConvertCase cases[] = {
        {"same size", 32, false, same, 0.5},
        {"inverted", 32, true, [&](int r, int c) { return 255.0 - same(r, c); }, 0.5},
        {"halved: 2 x 2 averages", 16, false,
         [&](int r, int c) {
             return (same(2 * r, 2 * c) + same(2 * r, 2 * c + 1) + same(2 * r + 1, 2 * c) +
                     same(2 * r + 1, 2 * c + 1)) /
                    4;
         },
         0.5},
        {"doubled: pixel centres between source centres", 64, false,
         [&](int r, int c) {
             auto at = [](int i) { return std::clamp((i + 0.5) / 2 - 0.5, 0.0, 31.0); };
             double u = at(c), v = at(r);
             int c0 = int(u), r0 = int(v), c1 = std::min(c0 + 1, 31), r1 = std::min(r0 + 1, 31);
             double fu = u - c0, fv = v - r0;
             return (same(r0, c0) * (1 - fu) + same(r0, c1) * fu) * (1 - fv) +
                    (same(r1, c0) * (1 - fu) + same(r1, c1) * fu) * fv;
         },
         1.0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<std::string> arguments = {"convert", Path("picture.png"), Path("depth.bmp"), "--size",
                                              std::to_string(test.size)};
        if (test.invert)
            arguments.push_back("--invert");
        Outcome convert = Tool(arguments);
        ASSERT_EQ(convert.exit_code, 0) << convert.err;
        EXPECT_EQ(convert.err, "");

        const int n = test.size;
        EXPECT_EQ(fs::file_size(dir / "depth.bmp"), std::uintmax_t(54 + n * n * 3));
        sorvane::DepthMap map = sorvane::LoadDepthMap(Path("depth.bmp"));
        ASSERT_EQ(map.Width, n);
        ASSERT_EQ(map.Height, n);
        ASSERT_EQ(map.Pixels.size(), std::size_t(n * n));
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                ASSERT_NEAR(map.Pixels[r * n + c], test.expected(r, c), test.tolerance) << r << "," << c;
    }

    // In an ordinary viewer the stored picture is the mirror image.
    int width = 0, height = 0, channels = 0;
    Tool({"convert", Path("picture.png"), Path("depth.bmp"), "--size", "32"});
    stbi_uc* stored = stbi_load(Path("depth.bmp").c_str(), &width, &height, &channels, 1);
    ASSERT_NE(stored, nullptr);
    EXPECT_NEAR(stored[5 * 32 + 0], same(5, 31), 1.0);
    EXPECT_NEAR(stored[5 * 32 + 31], same(5, 0), 1.0);
    stbi_image_free(stored);
}

// A photo as a phone stores it: the pixels as shot, a quarter turn from upright, with an EXIF tag
// that says so. Its depth image must be that of the same photo stored upright.
TEST_F(ToolTest, ConvertTurnsAPhotoUprightByItsExifOrientation)
{
    namespace files = sorvane::testing;
    const sorvane::RgbaPicture upright = files::PatternPicture(1280, 960);
    const Bytes stored = files::EncodePicture(files::StoredForOrientation(upright, 6), "jpeg");
    WriteBytes(dir / "upright.jpg", files::EncodePicture(upright, "jpeg"));
    WriteBytes(dir / "tagged.jpg", files::WithExifOrientation(stored, 6));
    WriteBytes(dir / "untagged.jpg", stored);
    std::map<std::string, sorvane::DepthMap> maps;
    for (const char* name : {"upright", "tagged", "untagged"}) {
        Outcome convert =
            Tool({"convert", Path(std::string(name) + ".jpg"), Path(std::string(name) + ".bmp")});
        ASSERT_EQ(convert.exit_code, 0) << convert.err;
        maps[name] = sorvane::LoadDepthMap(Path(std::string(name) + ".bmp"));
        ASSERT_EQ(maps[name].Pixels.size(), 256u * 256);
    }
    auto mean_difference = [&](const std::string& a, const std::string& b) {
        double sum = 0;
        for (std::size_t i = 0; i < maps[a].Pixels.size(); ++i)
            sum += std::abs(maps[a].Pixels[i] - maps[b].Pixels[i]);
        return sum / double(maps[a].Pixels.size());
    };
    std::printf("mean difference from upright: tagged %.2f, untagged %.2f gray levels\n",
                mean_difference("upright", "tagged"), mean_difference("upright", "untagged"));
    EXPECT_LT(mean_difference("upright", "tagged"), 1.0);
    EXPECT_GT(mean_difference("upright", "untagged"), 20.0);
}

TEST_F(ToolTest, ConvertReadsPgm)
{
    // 8 x 4: the centred square is columns 2..5; the columns outside it are bright.
    std::string header = "P5\n8 4\n255\n";
    Bytes pgm(header.begin(), header.end());
    auto level = [](int x, int y) { return std::uint8_t(x < 2 || x > 5 ? 250 : 10 * y + x); };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            pgm.push_back(level(x, y));
    WriteBytes(dir / "in.pgm", pgm);
    ASSERT_EQ(Tool({"convert", Path("in.pgm"), Path("out.bmp"), "--size", "4"}).exit_code, 0);
    sorvane::DepthMap map = sorvane::LoadDepthMap(Path("out.bmp"));
    ASSERT_EQ(map.Width, 4);
    ASSERT_EQ(map.Height, 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(map.Pixels[r * 4 + c], level(2 + c, r)) << r << "," << c;
}

TEST_F(ToolTest, ConvertRefusesBadArgumentsAndUnreadablePictures)
{
    WritePicture(dir / "picture.png");
    WriteBytes(dir / "text.png", {'h', 'e', 'l', 'l', 'o'});
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{Path("picture.png"), Path("o.bmp"), "--size", "0"}, "--size must be a whole number from 1 to 4096"},
        {{Path("picture.png"), Path("o.bmp"), "--size", "4097"},
         "--size must be a whole number from 1 to 4096"},
        {{Path("picture.png"), Path("o.bmp"), "--size", "12a"}, "--size must be a whole number"},
        {{Path("picture.png"), Path("o.bmp"), "--sharpen"}, "unknown option --sharpen"},
        {{Path("picture.png")}, "missing arguments"},
        {{Path("missing.png"), Path("o.bmp")}, "no such file"},
        {{Path("text.png"), Path("o.bmp")},
         "cannot load image " + Path("text.png") +
             ": it is not a PNG, JPEG, GIF, BMP, TIFF, HEIF or PNM picture"},
        {{Path("picture.png"), Path("no/such/folder/o.bmp")}, "cannot write"},
    };
    for (const auto& test : cases) {
        std::vector<std::string> arguments = {"convert"};
        arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
        Outcome outcome = Tool(arguments);
        EXPECT_EQ(outcome.exit_code, 1) << test.message;
        EXPECT_NE(outcome.err.find(test.message), std::string::npos) << outcome.err;
    }
}

} // namespace
