// Our own reading of a picture's header, on files the tests encode themselves: the size of each
// kind, never a wrong size from a header cut short, the orientation tag, where a JPEG ends, and a
// decoder that never sees a picture whose header is too large.
#include "PictureFiles.h"

#include "common/Ending.h"
#include "common/PictureHeader.h"
#include "platform/pixbuf/PixbufDecoder.h"

#include <gtest/gtest.h>

namespace sorvane {
namespace {

using testing::Bytes;
using testing::PatternPicture;

std::string Describe(const std::optional<HeaderSize>& size)
{
    return size ? std::to_string(size->width) + " x " + std::to_string(size->height) : "none";
}

struct Kind {
    const char* name;
    Bytes bytes;
};

std::vector<Kind> EveryKind(const RgbaPicture& picture)
{
    return {
        {"png", testing::EncodePicture(picture, "png")},
        {"jpeg", testing::EncodePicture(picture, "jpeg")},
        {"gif", testing::EncodeGif({picture})},
        {"bmp", testing::EncodePicture(picture, "bmp")},
        {"tiff", testing::EncodePicture(picture, "tiff")},
    };
}

TEST(PictureHeader, ReadsTheSizeOfEveryKindAsItsHeaderSaysIt)
{
    for (const Kind& kind : EveryKind(PatternPicture(40, 30))) {
        SCOPED_TRACE(kind.name);
        EXPECT_EQ(Describe(ReadHeaderSize(kind.bytes)), "40 x 30");
        EXPECT_EQ(Describe(ReadHeaderSize(testing::WithHeaderSize(kind.bytes, kind.name, 30000, 20000))),
                  "30000 x 20000");
        EXPECT_EQ(HeaderRefusal(testing::WithHeaderSize(kind.bytes, kind.name, 30000, 30000)),
                  TooLargeReason(30000, 30000));
        EXPECT_EQ(HeaderRefusal(testing::WithHeaderSize(kind.bytes, kind.name, 8192, 8192)), "");
        EXPECT_EQ(HeaderRefusal(testing::WithHeaderSize(kind.bytes, kind.name, 8193, 8192)),
                  TooLargeReason(8193, 8192));
    }
    // Found by the fuzzer: sides whose product is past 64 bits.
    Bytes png = testing::WithHeaderSize(testing::EncodePicture(PatternPicture(8, 8), "png"), "png", 0xF031AAFFu,
                                        0xFB000473u);
    EXPECT_EQ(HeaderRefusal(png), TooLargeReason(0xF031AAFFu, 0xFB000473u));
    const std::string pgm = "P5\n# a comment\n 20000\t30000\n255\n";
    EXPECT_EQ(Describe(ReadHeaderSize(Bytes(pgm.begin(), pgm.end()))), "20000 x 30000");

    // A BMP stored top row first (a height below 0), and one with the old 12-byte header.
    Bytes top_first = testing::EncodePicture(PatternPicture(40, 30), "bmp");
    testing::PutLittleEndian(top_first, 22, std::uint32_t(-30000), 4);
    EXPECT_EQ(Describe(ReadHeaderSize(top_first)), "40 x 30000");
    Bytes core(26, 0);
    core[0] = 'B', core[1] = 'M', core[14] = 12;
    testing::PutLittleEndian(core, 18, 50000, 2);
    testing::PutLittleEndian(core, 20, 2000, 2);
    EXPECT_EQ(Describe(ReadHeaderSize(core)), "50000 x 2000");

    // A GIF whose first image is larger than its screen: the larger of each.
    Bytes gif = testing::EncodeGif({PatternPicture(40, 30)});
    testing::PutLittleEndian(gif, 13 + 768 + 8 + 5, 9000, 2);
    EXPECT_EQ(Describe(ReadHeaderSize(gif)), "9000 x 30");

    // A JPEG whose frame header comes after 200 KB of other segments, as in a photo that carries
    // its depth map in ExtendedXMP.
    const Bytes jpeg = testing::EncodePicture(PatternPicture(40, 30), "jpeg");
    Bytes padded(jpeg.begin(), jpeg.begin() + 2);
    for (int segment = 0; segment < 4; ++segment) {
        padded.insert(padded.end(), {0xFF, 0xE1, 0xFF, 0xFF});
        padded.resize(padded.size() + 0xFFFD, 'x');
    }
    padded.insert(padded.end(), jpeg.begin() + 2, jpeg.end());
    EXPECT_EQ(Describe(ReadHeaderSize(testing::WithHeaderSize(padded, "jpeg", 20000, 20000))),
              "20000 x 20000");
}

TEST(PictureHeader, GivesNoSizeRatherThanAWrongOneFromAHeaderCutShortOrOfAnotherKind)
{
    for (const Kind& kind : EveryKind(PatternPicture(40, 30))) {
        SCOPED_TRACE(kind.name);
        for (std::size_t length = 0; length < kind.bytes.size(); ++length) {
            const auto size = ReadHeaderSize(std::span(kind.bytes).first(length));
            if (size) {
                ASSERT_EQ(Describe(size), "40 x 30") << "from the first " << length << " bytes";
            }
        }
    }
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"99999\" height=\"99999\"/>";
    const std::string height_later = "\xFF\xD8\xFF\xC0\x00\x0B\x08\x00\x00\x4E\x20\x03\x01\x11\x00";
    for (const std::string& other : {svg, height_later, std::string("GIF89a\x10"), std::string("P5 12")})
        EXPECT_EQ(Describe(ReadHeaderSize(Bytes(other.begin(), other.end()))), "none") << other;
}

TEST(PictureHeader, ReadsTheOrientationTagOfAJpegOrATiff)
{
    const Bytes jpeg = testing::EncodePicture(PatternPicture(16, 16), "jpeg");
    EXPECT_EQ(ReadOrientationTag(jpeg), 1);
    for (int tag : {2, 3, 6, 8})
        EXPECT_EQ(ReadOrientationTag(testing::WithExifOrientation(jpeg, tag)), tag);
    EXPECT_EQ(ReadOrientationTag(testing::WithExifOrientation(jpeg, 9)), 1);
    EXPECT_EQ(ReadOrientationTag(testing::EncodePicture(PatternPicture(16, 16), "png")), 1);
    // A TIFF of one SHORT entry, 274 = 6, big-endian.
    const Bytes tiff = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0,
                        3,   0,   0, 0,  1, 0, 6, 0, 0, 0, 0,    0,    0};
    EXPECT_EQ(ReadOrientationTag(tiff), 6);
    // The entry's count lies: its values would lie past the end.
    Bytes lying = tiff;
    lying[17] = 200;
    EXPECT_EQ(ReadOrientationTag(lying), 1);
}

TEST(PictureHeader, FindsWhereAJpegEndsAndTellsAHeifFile)
{
    const Bytes jpeg = testing::EncodePicture(PatternPicture(64, 48), "jpeg");
    Bytes followed = jpeg;
    followed.insert(followed.end(), {0xFF, 0xD8, 0xFF, 0xD9, 1, 2, 3});
    EXPECT_EQ(JpegLength(followed), jpeg.size());
    EXPECT_EQ(JpegLength(std::span(jpeg).first(jpeg.size() - 1)), std::nullopt);
    EXPECT_EQ(JpegLength(testing::EncodePicture(PatternPicture(8, 8), "png")), std::nullopt);

    const Bytes heic = {0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c',
                        0, 0, 0, 0,  'm', 'i', 'f', '1', 'h', 'e', 'i', 'c'};
    Bytes avif = heic;
    std::copy_n("avif\0\0\0\0avifmif0", 16, avif.begin() + 8);
    EXPECT_TRUE(IsHeif(heic));
    EXPECT_FALSE(IsHeif(avif));
    EXPECT_FALSE(IsHeif(std::span(heic).first(20)));
    EXPECT_FALSE(IsHeif(jpeg));
}

TEST(PictureHeader, TheDecoderRefusesAHeaderTooLargeBeforeItsLoaderSeesIt)
{
    // A PNG that claims 30,000 x 30,000 with a header checksum that is wrong: gdk-pixbuf's loader
    // would refuse it for the checksum; ours refuses it for its size, before the loader runs.
    Bytes png =
        testing::WithHeaderSize(testing::EncodePicture(PatternPicture(8, 8), "png"), "png", 30000, 30000);
    png[29] ^= 0xFF;
    try {
        DecodePictureBytes(png, {"claims.png", 1, nullptr});
        ADD_FAILURE() << "decoded";
    } catch (const RunTimeError& error) {
        EXPECT_EQ(std::string(error.what()), CannotLoadImage("claims.png", TooLargeReason(30000, 30000)));
    }
}

} // namespace
} // namespace sorvane
