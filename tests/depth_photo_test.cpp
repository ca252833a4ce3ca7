// Photos that carry their own depth map, made from the published layouts and decoded by the real
// gdk-pixbuf: for each kind the map is the stored depth with near bright, the orientation tag turns
// it as it turns the picture, the gray level is used when the depth is absent, broken or lies, and
// the picture is placed in its map (the centred square, or fitted whole into what a screen shows).
#include "DepthPhotoFiles.h"
#include "HeifFiles.h"
#include "PictureFiles.h"
#include "TempFolder.h"

#include "depth/PhotoDepth.h"
#include "platform/posix/PosixServices.h"

#include <gtest/gtest.h>

namespace sorvane {
namespace {

using namespace testing;

// The upright depth of DarkSubject, as each kind stores it: near is the subject.
RgbaPicture StoredDepth(std::uint8_t near, std::uint8_t far, int width = 32, int height = 24)
{
    return Filled(width, height, near, far);
}

Bytes Png(const RgbaPicture& picture) { return EncodePicture(picture, "png"); }
Bytes Jpeg(const RgbaPicture& picture) { return EncodePicture(picture, "jpeg", "100"); }

// The photo as a camera writes it turned: pixels stored a quarter turn away and EXIF 6, and its
// depth map stored as its pixels are.
Bytes TurnedJpeg(const RgbaPicture& upright)
{
    return WithExifOrientation(Jpeg(StoredForOrientation(upright, 6)), 6);
}
RgbaPicture Turned(const RgbaPicture& upright) { return StoredForOrientation(upright, 6); }

struct Probe {
    std::uint8_t near, far;
};

// The levels at the subject's part of the map and away from it, for the centred square of a
// 64 x 48 picture: the subject is its top-left quarter, columns 8 to 31 of the square's 48.
Probe ProbeOf(const std::vector<std::uint8_t>& gray)
{
    auto at = [&gray](int row, int column) { return gray[std::size_t(row) * 256 + column]; };
    return {at(40, 40), at(200, 200)};
}

struct Case {
    const char* label;
    Bytes file;
    DepthSource source;
};

std::vector<Case> CarryingCases(bool turned)
{
    const RgbaPicture picture = DarkSubject();
    const Bytes jpeg = turned ? TurnedJpeg(picture) : Jpeg(picture);
    auto stored = [turned](const RgbaPicture& map) { return turned ? Turned(map) : map; };
    // Google's ranges store a 0 near and 255 far; Apple's disparity is bright near, its depth dark.
    const Bytes range_png = Png(stored(StoredDepth(0, 255)));
    const Bytes mask =
        Png(stored(StoredDepth(0, 0))); // a segmentation mask: the subject's outline, "near" everywhere
    const Bytes confidence = Png(stored(StoredDepth(255, 255))); // sure everywhere, which reads as far
    const std::vector<DynamicItem> items = {
        {"image/png", "Segmentation", "android/segmentation", mask, 3},
        {"image/png", "Confidence", "android/confidencemap", confidence},
        {"image/png", "Depth", "android/depthmap", range_png},
    };
    const std::string maps = DynamicDepthMap("Segmentation", "android/segmentation") +
                             DynamicDepthMap("Depth", "android/depthmap");
    const Bytes gain_map =
        AppleAuxiliary(Jpeg(stored(StoredDepth(0, 255))), "urn:com:apple:photo:2020:aux:hdrgainmap");
    // A map with an orientation tag of its own is turned by that one alone.
    const Bytes tagged_disparity = AppleAuxiliary(
        turned ? WithExifOrientation(Jpeg(Turned(StoredDepth(255, 0))), 6) : Jpeg(StoredDepth(255, 0)),
        "urn:com:apple:photo:2018:aux:disparity");
    return {
        {"MPF: a disparity map with its own orientation tag", MpfJpeg(jpeg, {tagged_disparity}),
         DepthSource::AppleMpf},
        {"GDepth, RangeInverse", GDepthJpeg(jpeg, range_png), DepthSource::GDepth},
        {"GDepth, RangeLinear", GDepthJpeg(jpeg, range_png, "RangeLinear", "0.5", "4.5"),
         DepthSource::GDepth},
        {"GDepth in three ExtendedXMP chunks out of order", GDepthExtendedJpeg(jpeg, range_png, {2, 0, 1}),
         DepthSource::GDepth},
        {"Dynamic Depth with segmentation and confidence", DynamicDepthJpeg(jpeg, items, maps),
         DepthSource::DynamicDepth},
        {"MPF: a gain map, then a disparity map",
         MpfJpeg(jpeg, {gain_map, AppleAuxiliary(Jpeg(stored(StoredDepth(255, 0))),
                                                 "urn:com:apple:photo:2018:aux:disparity")}),
         DepthSource::AppleMpf},
        // HEVC codes whole 64-pixel blocks, and libheif crops other sizes with a grid item, which
        // these files leave out: the sizes are whole blocks.
        {"HEIC with an auxiliary depth image",
         turned ? HeicWithDepth(StoredForOrientation(DarkSubject(256, 128), 8),
                                StoredForOrientation(StoredDepth(255, 0, 128, 64), 8), 1)
                : HeicWithDepth(DarkSubject(256, 128), StoredDepth(255, 0, 128, 64)),
         DepthSource::Heif},
        {"MPF, big-endian: a depth map",
         MpfJpeg(jpeg,
                 {AppleAuxiliary(Jpeg(stored(StoredDepth(0, 255))), "urn:com:apple:photo:2018:aux:depth")},
                 true),
         DepthSource::AppleMpf},
    };
}

class DepthPhotoTest : public ::testing::Test {
  protected:
    PhotoDepth Make(const Bytes& file, DepthOptions options = {}, const std::string& name = "photo.jpg")
    {
        return MakePhotoDepth(services, folder.Write(name, file), options);
    }

    TempFolder folder{"sorvane-depth-photo"};
    PosixServices services;
};

TEST_F(DepthPhotoTest, APhotosOwnDepthMapRainsNearBrightWhereItsGrayLevelWouldBeInsideOut)
{
    for (bool turned : {false, true}) {
        for (const Case& c : CarryingCases(turned)) {
            SCOPED_TRACE(std::string(c.label) + (turned ? ", stored turned with its orientation tag" : ""));
            const PhotoDepth depth = Make(c.file);
            EXPECT_EQ(depth.source, c.source);
            const Probe probe = ProbeOf(depth.gray);
            EXPECT_GE(probe.near, 200);
            EXPECT_LE(probe.far, 55);
            // --gray: the picture's gray level, dark where the subject is.
            const PhotoDepth gray = Make(c.file, {DepthMapSide, {}, true});
            EXPECT_EQ(gray.source, DepthSource::GrayLevel);
            EXPECT_LE(ProbeOf(gray.gray).near, 40);
            EXPECT_GE(ProbeOf(gray.gray).far, 200);
        }
    }
}

TEST_F(DepthPhotoTest, RangeLinearIsTurnedIntoInverseDepth)
{
    // Halfway in depth between 0.5 and 4.5 m (2.5 m) is a tenth of the way in inverse depth.
    EXPECT_EQ(RangeLevels("RangeLinear", 0.5, 4.5)[128], 25);
    EXPECT_EQ(RangeLevels("RangeLinear", 0.5, 4.5)[0], 255);
    EXPECT_EQ(RangeLevels("RangeLinear", 0.5, 4.5)[255], 0);
    EXPECT_EQ(RangeLevels("RangeInverse", 0.5, 4.5)[128], 127);
    // Near and far that cannot be used: the levels only swap.
    EXPECT_EQ(RangeLevels("RangeLinear", 0, 4.5)[128], 127);
    EXPECT_EQ(RangeLevels("RangeLinear", 4.5, 0.5)[128], 127);
}

TEST_F(DepthPhotoTest, BrokenOrLyingMetadataGivesTheGrayLevel)
{
    const RgbaPicture picture = DarkSubject();
    const Bytes jpeg = Jpeg(picture);
    const Bytes map = Png(StoredDepth(0, 255));
    const Bytes other_shape = Png(StoredDepth(0, 255, 32, 32));
    const Bytes too_large = WithHeaderSize(map, "png", 9000, 9000);
    std::string bad_base64 = Base64(map);
    bad_base64[40] = '*';
    const std::vector<DynamicItem> lying_length = {
        {"image/png", "Depth", "android/depthmap", map, 0, std::to_string(map.size() + 100000)}};
    const std::vector<DynamicItem> short_length = {
        {"image/png", "Depth", "android/depthmap", map, 0, std::to_string(map.size() - 7)}};
    const std::vector<DynamicItem> only_confidence = {
        {"image/png", "Confidence", "android/confidencemap", map}};
    const std::string depth_map = DynamicDepthMap("Depth", "android/depthmap");
    const Case cases[] = {
        {"no depth at all", jpeg, DepthSource::GrayLevel},
        {"a HEIC without a depth image", EncodeHeic(DarkSubject(256, 128)), DepthSource::GrayLevel},
        {"a HEIC whose depth image is of another shape",
         HeicWithDepth(DarkSubject(256, 128), StoredDepth(255, 0, 128, 128)), DepthSource::GrayLevel},
        {"a base64 error", GDepthJpeg(jpeg, map, "RangeInverse", "0.5", "4.5", bad_base64),
         DepthSource::GrayLevel},
        {"GDepth data that is no picture", GDepthJpeg(jpeg, Text("not a png at all")),
         DepthSource::GrayLevel},
        {"a map of another shape", GDepthJpeg(jpeg, other_shape), DepthSource::GrayLevel},
        {"a map over the size limit", GDepthJpeg(jpeg, too_large), DepthSource::GrayLevel},
        {"an ExtendedXMP chunk missing",
         GDepthExtendedJpeg(jpeg, map, {2, 0, 1}, "0123456789ABCDEF0123456789ABCDEF", 1),
         DepthSource::GrayLevel},
        {"ExtendedXMP of another GUID",
         GDepthExtendedJpeg(jpeg, map, {0, 1, 2}, "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"),
         DepthSource::GrayLevel},
        {"a Dynamic Depth length past the file's start", DynamicDepthJpeg(jpeg, lying_length, depth_map),
         DepthSource::GrayLevel},
        {"a Dynamic Depth length that misses the item", DynamicDepthJpeg(jpeg, short_length, depth_map),
         DepthSource::GrayLevel},
        {"Dynamic Depth with a confidence map only", DynamicDepthJpeg(jpeg, only_confidence, depth_map),
         DepthSource::GrayLevel},
        {"an MPF offset past the end",
         MpfJpeg(jpeg, {AppleAuxiliary(Jpeg(StoredDepth(255, 0)), "urn:com:apple:photo:2018:aux:disparity")},
                 false, 0x7FFFFF00u),
         DepthSource::GrayLevel},
        {"MPF with a gain map only",
         MpfJpeg(jpeg,
                 {AppleAuxiliary(Jpeg(StoredDepth(255, 0)), "urn:com:apple:photo:2020:aux:hdrgainmap")}),
         DepthSource::GrayLevel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const PhotoDepth depth = Make(c.file);
        EXPECT_EQ(depth.source, c.source);
        EXPECT_LE(ProbeOf(depth.gray).near, 40);
        EXPECT_GE(ProbeOf(depth.gray).far, 200);
    }
}

TEST_F(DepthPhotoTest, ADepthFileBesideThePictureIsItsDepthAndNoPictureOfItsOwn)
{
    folder.Write("cat-depth.png", Png(StoredDepth(255, 0)));
    const PhotoDepth depth = Make(Jpeg(DarkSubject()), {}, "cat.jpg");
    EXPECT_EQ(depth.source, DepthSource::FileBeside);
    EXPECT_GE(ProbeOf(depth.gray).near, 200);
    EXPECT_LE(ProbeOf(depth.gray).far, 55);
    EXPECT_EQ(DepthFileBeside(folder / "cat.jpg"), folder / "cat-depth.png");
    EXPECT_EQ(DepthFileBeside(folder / "dog.jpg"), std::nullopt);
    EXPECT_EQ(DepthFileBeside(folder / "cat-depth.png"), std::nullopt);

    const std::vector<std::string> names = {"cat.jpg",         "cat-depth.png", "dog-depth.JPG", "bird.png",
                                            "bird-depth.jpeg", "x-depth.tif",   "x.png"};
    const std::pair<const char*, bool> expected[] = {{"cat.jpg", false},       {"cat-depth.png", true},
                                                     {"dog-depth.JPG", false}, {"bird-depth.jpeg", true},
                                                     {"x-depth.tif", false},   {"bird.png", false}};
    for (const auto& [name, depth_file] : expected)
        EXPECT_EQ(IsDepthFileOfAnother(name, names), depth_file) << name;
}

TEST_F(DepthPhotoTest, APictureIsFittedWholeIntoWhatTheScreenShowsAndItsDepthMapAlike)
{
    // 4:3 on 1920 x 1080: the top 256 x 144 is shown; the picture fills its height, 192 wide,
    // from column 32; gray 0 around it.
    EXPECT_EQ((PictureFit{1920, 1080}.ShownRows(256)), 144);
    EXPECT_EQ((PictureFit{1080, 1920}.ShownRows(256)), 256);
    EXPECT_EQ((PictureFit{}.ShownRows(256)), 256);
    const MapPlacement placed = PlaceInMap(4000, 3000, 256, {1920, 1080});
    EXPECT_EQ(placed.out_left, 32);
    EXPECT_EQ(placed.out_top, 0);
    EXPECT_EQ(placed.out_width, 192);
    EXPECT_EQ(placed.out_height, 144);
    const MapPlacement wide = PlaceInMap(1600, 400, 256, {1920, 1080});
    EXPECT_EQ(wide.out_left, 0);
    EXPECT_EQ(wide.out_top, 40);
    EXPECT_EQ(wide.out_height, 64);

    const RgbaPicture white = Filled(64, 48, 255, 255);
    const PhotoDepth fitted = Make(Jpeg(white), {DepthMapSide, {1920, 1080}, true});
    auto at = [&fitted](int row, int column) { return fitted.gray[std::size_t(row) * 256 + column]; };
    EXPECT_GE(at(72, 128), 250); // inside
    EXPECT_EQ(at(72, 20), 0);    // left of it
    EXPECT_EQ(at(72, 240), 0);   // right of it
    EXPECT_EQ(at(200, 128), 0);  // below what the screen shows
    // The centred square, as convert makes it without a screen, fills the map.
    EXPECT_GE(Make(Jpeg(white), {DepthMapSide, {}, true}).gray[200 * 256 + 128], 250);

    // The depth map goes where the picture goes: the subject (the picture's top-left quarter) at
    // the fitted picture's top left.
    const PhotoDepth depth =
        Make(GDepthJpeg(Jpeg(DarkSubject()), Png(StoredDepth(0, 255))), {DepthMapSide, {1920, 1080}});
    auto depth_at = [&depth](int row, int column) { return depth.gray[std::size_t(row) * 256 + column]; };
    EXPECT_EQ(depth.source, DepthSource::GDepth);
    EXPECT_GE(depth_at(30, 70), 200);  // the subject
    EXPECT_LE(depth_at(110, 180), 55); // behind it
    EXPECT_EQ(depth_at(30, 10), 0);    // outside the picture
}

} // namespace
} // namespace sorvane
