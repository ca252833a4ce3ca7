// The picker and the loader.
#include "Fakes.h"
#include "TempFolder.h"

#include "depth/BmpLoader.h"
#include "depth/DepthMap.h"
#include "depth/ImagePicker.h"
#include "depth/PhotoDepth.h"
#include "depth/PicturePicker.h"
#include "depth/SampleImages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace sorvane {
namespace {

using testing::FakeServices;
using testing::TempFolder;

std::string Pick(FakeServices& services, Random& random)
{
    return PickImageFile("/images", services, random);
}

TEST(ReadClock, TakesLeadingHourDigitsAndTheTwoCharactersAfterTheLastColon)
{
    struct Case {
        const char* text;
        int hours;
        int seconds;
    } cases[] = {
        {"9:05:59", 9, 59},  {"21:05:08", 21, 8},    {"0:10:30", 0, 30},
        {"12:34:00", 12, 0}, {"07:15:42 PM", 7, 42}, {"", 0, 0},
        {"noon", 0, 0},      {"9:x", 9, 0},          {"99999999999:1", 1000000, 1},
    };
    for (const auto& c : cases) {
        ClockReading reading = ReadClock(c.text);
        EXPECT_EQ(reading.hours, c.hours) << c.text;
        EXPECT_EQ(reading.seconds, c.seconds) << c.text;
    }
}

TEST(PickImageFile, ChoosesBySecondWithDoublePrecisionDivisions)
{
    struct Case {
        int files;
        const char* time;
        int index;
    } cases[] = {
        {1, "10:00:59", 0},   {7, "10:00:59", 6},    {7, "10:00:08", 0},
        {58, "10:00:30", 28}, {100, "10:00:59", 98},
    };
    for (const auto& c : cases) {
        FakeServices services;
        services.AddFiles(c.files);
        services.times = {c.time};
        Random random;
        EXPECT_EQ(Pick(services, random), services.entries[c.index].name) << c.files << " at " << c.time;
    }
}

TEST(PickImageFile, ReseedsFromHourTimesSecond)
{
    struct Case {
        const char* time;
        std::int64_t seed;
    } cases[] = {{"0:12:34", 0}, {"9:12:00", 0}, {"9:12:07", 63}, {"23:59:59", 23 * 59}};
    for (const auto& c : cases) {
        FakeServices services;
        services.AddFiles(1);
        services.times = {c.time};
        Random random(12345);
        random.Next();
        Pick(services, random);
        Random expected(c.seed);
        EXPECT_EQ(random.Next(), expected.Next()) << c.time;
    }
}

TEST(PickImageFile, SeedsFromTheFirstClockReadingAndChoosesByTheSecond)
{
    // The clock moves on between the two readings (the folder is listed in between).
    struct Case {
        const char* first;
        const char* second;
        const char* chosen;
        std::int64_t seed;
    } cases[] = {
        {"7:00:05", "7:00:59", "img002.bmp", 7 * 5},
        {"7:00:59", "7:01:05", "img000.bmp", 7 * 59},
        {"7:00:45", "7:00:21", "img001.bmp", 7 * 45},
    };
    for (const auto& c : cases) {
        FakeServices services;
        services.AddFiles(3);
        services.times = {c.first, c.second};
        Random random;
        EXPECT_EQ(Pick(services, random), c.chosen) << c.first << " then " << c.second;
        Random expected(c.seed);
        EXPECT_EQ(random.Next(), expected.Next()) << c.first << " then " << c.second;
    }
}

TEST(PickImageFile, PassesOverDotNamesAndFoldersWhereverTheyStand)
{
    FakeServices services;
    services.entries = {{".a.bmp", true}, {".b.bmp", true}, {".c.bmp", true}, {"a.bmp", true},
                        {"b.bmp", false}, {"c.bmp", true},  {"d.bmp", false}, {"e.bmp", true}};
    // Three candidates: a, c, e. Second 59 chooses the last, second 0 the first.
    const std::pair<const char*, const char*> cases[] = {
        {"1:00:59", "e.bmp"}, {"1:00:00", "a.bmp"}, {"1:00:25", "c.bmp"}};
    for (const auto& [time, expected] : cases) {
        services.times = {time};
        Random random;
        EXPECT_EQ(Pick(services, random), expected) << time;
    }
}

TEST(ListPictures, TakesADepthFileBesideAPictureAsItsDepthNotAsAPicture)
{
    FakeServices services;
    services.entries = {
        {"bird-depth.jpeg", true},    {"bird.png", true},     {"cat-depth.png", true},     {"cat.jpg", true},
        {"dog-depth.JPG", true},      {"owl.heic", true},     {"x-depth.tif", true},       {"x.png", true},
        {"2023/cat-depth.PNG", true}, {"2023/cat.jpg", true}, {"2024/cat-depth.jpg", true}};
    // A depth file goes with a picture of its own folder: 2024 has no cat.
    const std::vector<std::string> pictures = {"bird.png",     "cat.jpg",           "dog-depth.JPG",
                                               "owl.heic",     "x-depth.tif",       "x.png",
                                               "2023/cat.jpg", "2024/cat-depth.jpg"};
    EXPECT_EQ(ListPictures("/p", services), pictures);
    // The same rule as the one each file is made by.
    std::vector<std::string> names;
    for (const FolderEntry& entry : services.entries)
        names.push_back(entry.name);
    for (const std::string& name : names)
        EXPECT_EQ(std::count(pictures.begin(), pictures.end(), name) == 0, IsDepthFileOfAnother(name, names))
            << name;

    // Depth images alone: the names are as they come.
    services.entries = {{"a-depth.bmp", true}, {"a.bmp", true}};
    services.times = {"1:00:00"};
    Random random;
    EXPECT_EQ(PickImageFile("/p", services, random), "a-depth.bmp");
}

TEST(PickImageFile, ShowsTheMessageAndEndsWhenNothingCanBeChosen)
{
    std::vector<std::vector<FolderEntry>> listings = {
        {},                                   // empty folder
        {{".hidden.bmp", true}},              // only dot files
        {{"x.bmp", false}, {".y.bmp", true}}, // only a folder and a dot file
    };
    for (std::size_t missing = 0; missing < 2; ++missing) {
        for (const auto& listing : listings) {
            FakeServices services;
            services.folder_exists = missing == 0;
            services.entries = listing;
            Random random;
            try {
                Pick(services, random);
                FAIL() << "picked from a folder with no images";
            } catch (const ProgramEnd& end) {
                EXPECT_EQ(end.exit_code, 2);
            }
            ASSERT_EQ(services.messages.size(), 1u);
            EXPECT_EQ(services.captions[0], "Sorvane");
            EXPECT_EQ(services.messages[0],
                      "No images found, please create folder /images and place at least one stereographic "
                      "grayscale image in 24 bit color bmp format. must be square ie.. 256X256 pixels");
        }
    }
}

TEST(PickImageFile, StaysOnTheLastFileWhenTheClockReadsPastFiftyNine)
{
    FakeServices services;
    services.AddFiles(3);
    services.times = {"1:00:99"};
    Random random;
    EXPECT_EQ(Pick(services, random), "img002.bmp");
}

// A BMP with the given header size fields and raw pixel bytes after the 54-byte header.
std::vector<std::uint8_t> RawBmp(int width, int height, std::vector<std::uint8_t> data)
{
    std::vector<std::uint8_t> bytes(54 + data.size(), 0);
    std::copy(data.begin(), data.end(), bytes.begin() + 54);
    bytes[0] = 'B';
    bytes[1] = 'M';
    bytes[18] = std::uint8_t(width & 0xFF);
    bytes[19] = std::uint8_t((width >> 8) & 0xFF);
    bytes[22] = std::uint8_t(height & 0xFF);
    bytes[23] = std::uint8_t((height >> 8) & 0xFF);
    return bytes;
}

TEST(LoadDepthMap, ReadsA256SquareImage)
{
    std::vector<std::uint8_t> gray(256 * 256);
    for (std::size_t i = 0; i < gray.size(); ++i)
        gray[i] = std::uint8_t(i * 7);
    auto bmp = EncodeGrayBmp(256, 256, gray);
    ASSERT_EQ(bmp.size(), 196662u);
    // Make the pixel stored first (bottom left of the picture) distinct.
    bmp[54] = 10, bmp[55] = 20, bmp[56] = 31;

    DepthMap map = LoadDepthMapFromMemory(bmp, "test.bmp");
    EXPECT_EQ(map.Width, 256);
    EXPECT_EQ(map.Height, 256);
    ASSERT_EQ(map.Pixels.size(), 65536u);
    EXPECT_EQ(map.Pixels[255 * 256 + 255], 20); // floor((10 + 20 + 31) / 3)
    // Upright, mirrored left to right: row 0, column 0 is the top right pixel of the picture.
    EXPECT_EQ(map.Pixels[0], gray[255]);
    EXPECT_EQ(map.Pixels[3 * 256 + 5], gray[3 * 256 + 250]);
}

TEST(LoadDepthMap, TakesGroupsInReverseOrder)
{
    DepthMap map = LoadDepthMapFromMemory(RawBmp(2, 1, {0, 0, 0, 255, 255, 255}), "two.bmp");
    EXPECT_EQ(map.Pixels, (std::vector<std::uint8_t>{255, 0}));
    // The smallest image: the header and one pixel, 57 bytes.
    map = LoadDepthMapFromMemory(RawBmp(1, 1, {10, 20, 33}), "one.bmp");
    EXPECT_EQ(map.Pixels, (std::vector<std::uint8_t>{21}));
}

TEST(LoadDepthMap, LoadsA255WideImageWithItsPadding)
{
    std::vector<std::uint8_t> gray(255 * 4, 100);
    DepthMap map = LoadDepthMapFromMemory(EncodeGrayBmp(255, 4, gray), "wide.bmp");
    EXPECT_EQ(map.Width, 255);
    EXPECT_EQ(map.Height, 4);
    EXPECT_EQ(map.Pixels.size(), 256u * 4);
}

TEST(LoadDepthMap, RefusesBadFilesNamingFileAndReason)
{
    auto square = EncodeGrayBmp(256, 256, std::vector<std::uint8_t>(256 * 256, 9));
    auto two_extra = square;
    two_extra.push_back(0);
    two_extra.push_back(0);
    // The first bytes of a 1 x 1 image, whose size fields are sound: only the length is wrong.
    auto one_pixel = RawBmp(1, 1, {1, 2, 3});
    auto first = [&](std::size_t count) {
        return std::vector<std::uint8_t>(one_pixel.begin(), one_pixel.begin() + count);
    };
    struct Case {
        const char* label;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "the file is 0 bytes long, too short"},
        {"size fields there, the rest of the header not", first(24), "the file is 24 bytes long, too short"},
        {"cut short of 54 bytes", first(53), "the file is 53 bytes long, too short"},
        {"the whole header and no pixel", first(54), "it holds 0 pixels, fewer than 1 x 1"},
        {"two extra bytes", two_extra, "not a whole number of 3-byte pixels"},
        {"width high byte 128", RawBmp(0x8000, 1, {1, 2, 3}), "width field is too large (high byte 128)"},
        {"width high byte 128, low byte 255", RawBmp(0x80FF, 1, {1, 2, 3}), "width field is too large"},
        {"width high byte 127 and too few pixels", RawBmp(0x7FFF, 1, {1, 2, 3}), "fewer than 32767 x 1"},
        {"top-down height", RawBmp(1, 0xFFFF, {1, 2, 3}), "height field is too large"},
        {"height high byte 128", RawBmp(1, 0x8000, {1, 2, 3}), "height field is too large (high byte 128"},
        {"height high byte 128, low byte 255", RawBmp(1, 0x80FF, {1, 2, 3}), "height field is too large"},
        {"height high byte 127 and too few pixels", RawBmp(1, 0x7FFF, {1, 2, 3}), "fewer than 1 x 32767"},
        {"width 0", RawBmp(0, 1, {1, 2, 3}), "width is 0"},
        {"height 0", RawBmp(1, 0, {1, 2, 3}), "height is 0"},
        {"fewer levels than width x height", RawBmp(2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9}), "fewer than 2 x 2"},
    };
    for (const auto& c : cases) {
        try {
            LoadDepthMapFromMemory(c.bytes, "bad.bmp");
            ADD_FAILURE() << c.label << " loaded";
        } catch (const RunTimeError& error) {
            std::string message = error.what();
            EXPECT_NE(message.find("bad.bmp"), std::string::npos) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << c.label << ": " << message;
        }
    }
}

// A BMP header of the given info-header size and bit depth before the raw bytes.
std::vector<std::uint8_t> BmpOfDepth(int width, int height, std::uint32_t info_size, int bits,
                                     std::vector<std::uint8_t> data)
{
    std::vector<std::uint8_t> bytes = RawBmp(width, height, std::move(data));
    bytes[14] = std::uint8_t(info_size);
    bytes[info_size == 12 ? 24 : 28] = std::uint8_t(bits);
    return bytes;
}

std::vector<std::uint8_t> Starting(std::vector<std::uint8_t> magic, std::size_t length = 100)
{
    magic.resize(std::max(length, magic.size()), 0);
    return magic;
}

TEST(LoadDepthMap, SaysWhatAFileIsWhenItsFirstBytesShowAnotherKindOrDepth)
{
    const std::string hint = "; to show pictures of any kind, run the saver with -pictures";
    const std::string picture = ", not a 24-bit BMP depth image" + hint;
    struct Case {
        const char* label;
        std::vector<std::uint8_t> bytes;
        std::string reason; // the whole reason
    } cases[] = {
        {"PNG", Starting({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'}),
         "it is a PNG picture" + picture},
        {"JPEG", Starting({0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'}),
         "it is a JPEG picture" + picture},
        {"a short JPEG", Starting({0xFF, 0xD8, 0xFF}, 3), "it is a JPEG picture" + picture},
        {"GIF 89a", Starting({'G', 'I', 'F', '8', '9', 'a'}), "it is a GIF picture" + picture},
        {"GIF 87a", Starting({'G', 'I', 'F', '8', '7', 'a'}, 40), "it is a GIF picture" + picture},
        {"TIFF, little-endian", Starting({'I', 'I', 42, 0, 8, 0, 0, 0}), "it is a TIFF picture" + picture},
        {"TIFF, big-endian", Starting({'M', 'M', 0, 42, 0, 0, 0, 8}), "it is a TIFF picture" + picture},
        {"HEIC", Starting({0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c'}),
         "it is a HEIC picture" + picture},
        {"HEIF of another brand", Starting({0, 0, 0, 24, 'f', 't', 'y', 'p', 'm', 'i', 'f', '1'}),
         "it is a HEIC picture" + picture},
        {"an MP4 video", Starting({0, 0, 0, 24, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm'}), "the width is 0"},
        {"8-bit gray BMP", BmpOfDepth(256, 256, 40, 8, std::vector<std::uint8_t>(1024 + 65536)),
         "it is an 8-bit BMP, and a depth image is a 24-bit BMP (the 66560 bytes after the header are not a "
         "whole "
         "number of 3-byte pixels)" +
             hint},
        {"32-bit BMP", BmpOfDepth(2, 2, 124, 32, std::vector<std::uint8_t>(16)),
         "it is a 32-bit BMP, and a depth image is a 24-bit BMP (the 16 bytes after the header are not a "
         "whole "
         "number of 3-byte pixels)" +
             hint},
        {"1-bit BMP with the older core header",
         BmpOfDepth(64, 64, 12, 1, std::vector<std::uint8_t>(8 + 512)),
         "it is a 1-bit BMP, and a depth image is a 24-bit BMP (the 520 bytes after the header are not a "
         "whole "
         "number of 3-byte pixels)" +
             hint},
        {"16-bit BMP stored top row first", BmpOfDepth(4, -4, 40, 16, std::vector<std::uint8_t>(33)),
         "it is a 16-bit BMP, and a depth image is a 24-bit BMP (the height field is too large (high byte "
         "255; "
         "images stored top row first are not supported))" +
             hint},
        // Nothing more to say: a 24-bit BMP, a depth no BMP has, too few bytes to tell, no known kind.
        {"24-bit BMP cut short", BmpOfDepth(2, 2, 40, 24, {1, 2, 3}),
         "it holds 1 pixels, fewer than 2 x 2 = 4"},
        {"a depth no BMP has", BmpOfDepth(2, 2, 40, 7, {1, 2, 3}), "it holds 1 pixels, fewer than 2 x 2 = 4"},
        {"BM and no more",
         {'B', 'M', 0, 0},
         "the file is 4 bytes long, too short for the 54-byte BMP header"},
        {"a PNG's first bytes but one", Starting({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A}, 7),
         "the file is 7 bytes long, too short for the 54-byte BMP header"},
        {"text", Starting({'h', 'e', 'l', 'l', 'o'}), "the width is 0"},
    };
    for (const auto& c : cases) {
        try {
            LoadDepthMapFromMemory(c.bytes, "photo");
            ADD_FAILURE() << c.label << " loaded";
        } catch (const RunTimeError& error) {
            EXPECT_EQ(std::string(error.what()), "cannot load image photo: " + c.reason) << c.label;
        }
    }
}

TEST(LoadDepthMap, TakesWhatItsRulesTakeWhateverTheFirstBytesLookLike)
{
    // What the loader takes is decided by its rules alone: a file that passes them loads the same
    // with a PNG's or JPEG's first bytes, or another bit depth in its header.
    const std::vector<std::uint8_t> plain = RawBmp(3, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    const DepthMap expected = LoadDepthMapFromMemory(plain, "plain");
    auto with = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
        std::vector<std::uint8_t> changed = plain;
        std::copy(bytes.begin(), bytes.end(), changed.begin() + long(at));
        return changed;
    };
    const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
        {"PNG", with(0, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})},
        {"JPEG", with(0, {0xFF, 0xD8, 0xFF, 0xE0})},
        {"GIF", with(0, {'G', 'I', 'F', '8', '9', 'a'})},
        {"TIFF", with(0, {'I', 'I', 42, 0})},
        {"32-bit", with(14, {40, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 32, 0})},
    };
    for (const auto& [label, bytes] : cases) {
        const DepthMap map = LoadDepthMapFromMemory(bytes, label);
        EXPECT_EQ(map.Width, expected.Width) << label;
        EXPECT_EQ(map.Height, expected.Height) << label;
        EXPECT_EQ(map.Pixels, expected.Pixels) << label;
    }
}

TEST(WriteSampleImages, WritesEverySampleIntoANewFolderAndNamesWhatFails)
{
    TempFolder dir("sorvane-samples");
    auto written = WriteSampleImages(dir / "a/SorvaneBMP");
    auto samples = MakeSampleImages();
    ASSERT_EQ(written.size(), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        EXPECT_EQ(written[i], dir / ("a/SorvaneBMP/" + samples[i].name));
        std::ifstream in(written[i], std::ios::binary);
        EXPECT_EQ(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}), samples[i].bmp)
            << samples[i].name;
    }

    dir.Write("file", {});
    try {
        WriteSampleImages(dir / "file/SorvaneBMP");
        ADD_FAILURE() << "wrote under a file";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(dir / "file/SorvaneBMP"), std::string::npos) << error.what();
    }
}

TEST(LoadDepthMap, ReadsFilesAndRefusesMissingOnes)
{
    TempFolder dir("sorvane-loader");
    for (const auto& sample : MakeSampleImages()) {
        DepthMap map = LoadDepthMap(dir.Write(sample.name, sample.bmp));
        EXPECT_EQ(map.Width, 256) << sample.name;
        EXPECT_EQ(map.Pixels.size(), 65536u) << sample.name;
    }
    EXPECT_THROW(LoadDepthMap(dir / "missing.bmp"), RunTimeError);
    EXPECT_THROW(LoadDepthMap(dir.String()), RunTimeError); // a folder is no image
}

} // namespace
} // namespace sorvane
