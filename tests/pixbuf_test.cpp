// The gdk-pixbuf decoder on pictures the tests encode themselves: each kind read back, the
// orientation tag applied, the size refused before any pixel, JPEGs decoded reduced, and the
// refusals naming the file and the reason.
#include "HeifFiles.h"
#include "PictureFiles.h"
#include "TempFolder.h"

#include "common/Ending.h"
#include "platform/pixbuf/PixbufDecoder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <cstdlib>

namespace sorvane {
namespace {

using testing::Bytes;
using testing::PatternPicture;
using testing::TempFolder;

// Whole, unless a least side lets a JPEG be decoded reduced.
RgbaPicture Decode(const Bytes& bytes, int least_side = INT_MAX)
{
    return DecodePictureBytes(bytes, {"picture", least_side, nullptr});
}

// The mean difference of the colour channels, 0 to 255, over the pixels that b does not hide.
double MeanDifference(const RgbaPicture& a, const RgbaPicture& b)
{
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    if (a.rgba.size() != b.rgba.size())
        return 255;
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
        if (b.rgba[i + 3] == 0)
            continue;
        for (std::size_t channel = 0; channel < 3; ++channel, ++count)
            sum += std::abs(a.rgba[i + channel] - b.rgba[i + channel]);
    }
    return sum / double(count);
}

std::string RefusalOf(const Bytes& bytes, int least_side = INT_MAX)
{
    try {
        Decode(bytes, least_side);
    } catch (const RunTimeError& error) {
        return error.what();
    }
    return "decoded";
}

TEST(PixbufDecoder, ReadsEveryKindUprightAsRgba)
{
    RgbaPicture picture = PatternPicture(40, 30);
    picture.rgba[3] = 0; // one transparent pixel, for the kinds that keep alpha
    struct Case {
        const char* kind;
        Bytes bytes;
        double tolerance;
        bool alpha;
    } cases[] = {
        {"png", testing::EncodePicture(picture, "png"), 0, true},
        {"tiff", testing::EncodePicture(picture, "tiff"), 0, true},
        {"bmp 24-bit", testing::EncodePicture(picture, "bmp"), 0, false},
        {"jpeg", testing::EncodePicture(picture, "jpeg", "100"), 2.0, false},
        {"gif", testing::EncodeGif({picture}), 20.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const RgbaPicture decoded = Decode(c.bytes);
        EXPECT_LE(MeanDifference(decoded, picture), c.tolerance);
        EXPECT_EQ(decoded.rgba[3], c.alpha ? 0 : 255);
        EXPECT_EQ(decoded.rgba[7], 255);
    }
    // Gray levels through a palette: a BMP of a depth the BMP loader refuses.
    RgbaPicture gray = PatternPicture(33, 7);
    for (std::size_t i = 0; i < gray.rgba.size(); i += 4)
        gray.rgba[i + 1] = gray.rgba[i + 2] = gray.rgba[i];
    EXPECT_EQ(MeanDifference(Decode(testing::EncodeGray8Bmp(gray)), gray), 0);
    // PGM, as sorvane-tool convert has always read.
    std::string pgm = "P5\n3 2\n255\n";
    pgm += std::string{10, 20, 30, 40, 50, 60};
    const RgbaPicture levels = Decode(Bytes(pgm.begin(), pgm.end()));
    ASSERT_EQ(levels.width, 3);
    EXPECT_EQ(levels.rgba, (Bytes{10, 10, 10, 255, 20, 20, 20, 255, 30, 30, 30, 255,
                                  40, 40, 40, 255, 50, 50, 50, 255, 60, 60, 60, 255}));
}

TEST(PixbufDecoder, TakesAGifsFirstFrame)
{
    RgbaPicture first = PatternPicture(24, 16), second = first;
    for (std::size_t i = 0; i < second.rgba.size(); ++i)
        if (i % 4 != 3)
            second.rgba[i] = std::uint8_t(255 - second.rgba[i]);
    const RgbaPicture decoded = Decode(testing::EncodeGif({first, second}));
    EXPECT_LE(MeanDifference(decoded, first), 20.0);
    EXPECT_GT(MeanDifference(decoded, second), 60.0);
}

TEST(PixbufDecoder, TurnsAPictureUprightByItsExifOrientation)
{
    // Sides that are whole JPEG blocks, so that the stored and the upright picture code alike.
    const RgbaPicture upright = PatternPicture(64, 48);
    const RgbaPicture plain = Decode(testing::EncodePicture(upright, "jpeg", "100"));
    for (int orientation : {1, 2, 3, 6, 8}) {
        SCOPED_TRACE(orientation);
        const Bytes stored =
            testing::EncodePicture(testing::StoredForOrientation(upright, orientation), "jpeg", "100");
        const RgbaPicture decoded = Decode(testing::WithExifOrientation(stored, orientation));
        EXPECT_LT(MeanDifference(decoded, plain), 2.0);
        if (orientation != 1) {
            const RgbaPicture ignored = Decode(stored);
            if (ignored.width == upright.width)
                EXPECT_GT(MeanDifference(ignored, plain), 20.0);
            else
                EXPECT_EQ(ignored.width, upright.height);
        }
    }
}

TEST(PixbufDecoder, RefusesAPictureTooLargeFromItsHeaderBeforeAnyPixel)
{
    const RgbaPicture small = PatternPicture(16, 16);
    const std::string too_large =
        "cannot load image picture: the picture is 20000 x 20000 pixels, more than the 64 "
        "megapixels (8192 x 8192) that are decoded";
    struct Case {
        const char* kind;
        Bytes bytes;
    } cases[] = {
        {"png", testing::EncodePicture(small, "png")},
        {"jpeg", testing::EncodePicture(small, "jpeg")},
        {"gif", testing::EncodeGif({small})},
        {"bmp", testing::EncodePicture(small, "bmp")},
        {"tiff", testing::EncodePicture(small, "tiff")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(RefusalOf(testing::WithHeaderSize(c.bytes, c.kind, 20000, 20000)), too_large);
        // Just over the bound either way round.
        EXPECT_NE(RefusalOf(testing::WithHeaderSize(c.bytes, c.kind, 8193, 8192))
                      .find("8193 x 8192 pixels, more than"),
                  std::string::npos);
    }
    const std::string pgm = "P5\n20000 20000\n255\n\x01\x02\x03";
    EXPECT_EQ(RefusalOf(Bytes(pgm.begin(), pgm.end())), too_large);
    // A complete, valid picture of that size: a PNG of one colour, 50 KB on disk. Refused before
    // its pixels, it costs no memory to speak of; a loader let go on would fill 1.2 GB.
    EXPECT_EQ(RefusalOf(testing::OneColourPng(20000, 20000)), too_large);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(usage.ru_maxrss, 600L * 1024) << "kilobytes at most in this process";
    // At the bound, a JPEG is not refused for its size (it is cut short, which is another reason).
    const std::string at_bound = RefusalOf(testing::WithHeaderSize(cases[1].bytes, "jpeg", 8192, 8192), 256);
    EXPECT_EQ(at_bound.find("more than the 64 megapixels"), std::string::npos) << at_bound;
}

TEST(PixbufDecoder, DecodesAJpegReducedButNeverBelowTheLeastSide)
{
    struct Case {
        int width, height, least_side, factor;
    } cases[] = {
        {2000, 1500, 256, 4}, {2001, 1501, 256, 4}, {2000, 1500, 1, 8},   {2000, 1500, 188, 8},
        {2000, 1500, 189, 4}, {2000, 1500, 751, 1}, {1500, 2000, 500, 2}, {300, 200, 256, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " for " +
                     std::to_string(c.least_side));
        EXPECT_EQ(JpegReduction(c.width, c.height, c.least_side), c.factor);
    }
    const RgbaPicture picture = PatternPicture(2001, 1501);
    const Bytes jpeg = testing::EncodePicture(picture, "jpeg");
    for (const auto& c : {cases[1], Case{2001, 1501, 1, 8}, Case{2001, 1501, 1501, 1}}) {
        const RgbaPicture decoded = Decode(jpeg, c.least_side);
        // libjpeg's own size at that scale, not resampled further.
        EXPECT_EQ(decoded.width, (2001 + c.factor - 1) / c.factor);
        EXPECT_EQ(decoded.height, (1501 + c.factor - 1) / c.factor);
    }
    // The orientation still applies to a reduced picture.
    const RgbaPicture turned = Decode(testing::WithExifOrientation(jpeg, 6), 256);
    EXPECT_EQ(turned.width, 376);
    EXPECT_EQ(turned.height, 501);
    // Other kinds come whole.
    EXPECT_EQ(Decode(testing::EncodePicture(PatternPicture(600, 500), "png"), 1).width, 600);
}

// An 8-bit BMP whose info header size, pixel data offset and count of colours are as given.
Bytes BmpClaiming(std::uint32_t header_size, std::uint32_t data_offset, std::uint32_t colours = 256)
{
    Bytes bmp = testing::EncodeGray8Bmp(PatternPicture(8, 6));
    testing::PutLittleEndian(bmp, 14, header_size, 4);
    testing::PutLittleEndian(bmp, 10, data_offset, 4);
    testing::PutLittleEndian(bmp, 46, colours, 4);
    return bmp;
}

TEST(PixbufDecoder, RefusesWhatIsNoPictureItTakesNamingTheFileAndTheReason)
{
    const Bytes png = testing::EncodePicture(PatternPicture(20, 20), "png");
    const Bytes jpeg = testing::EncodePicture(PatternPicture(20, 20), "jpeg");
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>";
    const std::string xpm = "/* XPM */\nstatic char * x[] = {\"1 1 1 1\", \"a c #FFFFFF\", \"a\"};\n";
    const std::string kinds = "it is not a PNG, JPEG, GIF, BMP, TIFF, HEIF or PNM picture";
    struct Case {
        const char* label;
        Bytes bytes;
        std::string reason;
    } cases[] = {
        {"empty", {}, "the file is empty"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, kinds},
        {"svg", Bytes(svg.begin(), svg.end()), kinds},
        {"xpm", Bytes(xpm.begin(), xpm.end()), kinds},
        {"jpeg cut short", Bytes(jpeg.begin(), jpeg.begin() + 300), ""},
        {"png signature only", Bytes(png.begin(), png.begin() + 8), ""},
        {"bmp header only", Bytes{'B', 'M', 0, 0}, ""},
        {"bmp info header of 2.5 GB", BmpClaiming(0xA0000000u, 54),
         "its BMP headers claim more bytes than the"},
        {"bmp pixels 680 MB in", BmpClaiming(40, 0x28000000u),
         "its BMP headers claim more bytes than the file's 1126"},
        // Found by the fuzzer: 4,093,575,168 colours, which the loader made a table of 3.5 GB.
        {"bmp of four billion colours", BmpClaiming(40, 1078, 0xF3FF0000u),
         "its BMP headers claim more bytes than the file's 1126"},
        {"bmp of 282 colours in 1126 bytes", BmpClaiming(40, 1078, 282),
         "its BMP headers claim more bytes than the file's 1126"},
    };
    for (const auto& c : cases) {
        const std::string refusal = RefusalOf(c.bytes);
        EXPECT_EQ(refusal.rfind("cannot load image picture: ", 0), 0u) << c.label << ": " << refusal;
        EXPECT_NE(refusal.find(c.reason), std::string::npos) << c.label << ": " << refusal;
    }
    // A PNG cut short after its header is what gdk-pixbuf made of it: its size, the rest filled.
    const RgbaPicture part = Decode(Bytes(png.begin(), png.begin() + 60));
    EXPECT_EQ(part.width, 20);
    EXPECT_EQ(part.rgba.size(), 20u * 20 * 4);
}

TEST(PixbufDecoder, ReadsFilesOnlyAndRefusesWhatIsNoFile)
{
    TempFolder folder("sorvane-pixbuf");
    const Bytes png = testing::EncodePicture(PatternPicture(20, 10), "png");
    const std::string path = folder.Write("a picture.png", png);
    ::chmod(path.c_str(), 0444);
    const RgbaPicture decoded = DecodePictureFile({path, 1, nullptr});
    EXPECT_EQ(decoded.width, 20);
    struct stat after {};
    ::stat(path.c_str(), &after);
    EXPECT_EQ(after.st_mode & 0777, 0444u);

    ASSERT_EQ(::mkfifo((folder / "pipe.png").c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {folder / "missing.png", "the file cannot be opened (no such file or directory)"},
        {folder.String(), "it is a folder, not a picture"},
        {folder / "pipe.png", "it is not a regular file"},
    };
    for (const auto& c : cases) {
        try {
            DecodePictureFile({c.path, 1, nullptr});
            ADD_FAILURE() << c.path << " decoded";
        } catch (const RunTimeError& error) {
            EXPECT_EQ(std::string(error.what()), "cannot load image " + c.path + ": " + c.reason);
        }
    }
}

TEST(PixbufDecoder, ReadsAHeicThroughLibheif)
{
    const RgbaPicture picture = PatternPicture(64, 48);
    const Bytes heic = testing::EncodeHeic(picture);
    ASSERT_GT(heic.size(), 100u);
    const RgbaPicture decoded = Decode(heic);
    EXPECT_LE(MeanDifference(decoded, picture), 6.0);
    EXPECT_EQ(RefusalOf(heic).rfind("decoded", 0), 0u);
    // It carries no depth image: asked for one, it says so.
    try {
        DecodePictureBytes(heic, {"photo.heic", 1, nullptr, PictureLayer::Depth});
        ADD_FAILURE() << "a depth image decoded";
    } catch (const RunTimeError& error) {
        EXPECT_EQ(std::string(error.what()), "cannot load image photo.heic: it carries no depth image");
    }
    // Cut short, it is refused by name.
    EXPECT_EQ(RefusalOf(Bytes(heic.begin(), heic.begin() + heic.size() / 2))
                  .rfind("cannot load image picture: ", 0),
              0u);
}

TEST(PixbufDecoder, StopsWhenNobodyWantsThePictureAnyMore)
{
    const std::atomic<bool> abandoned{true};
    const Bytes png = testing::EncodePicture(PatternPicture(20, 10), "png");
    EXPECT_TRUE(DecodePictureBytes(png, {"picture", 1, &abandoned}).rgba.empty());
}

} // namespace
} // namespace sorvane
