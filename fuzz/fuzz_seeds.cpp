// Writes the fuzzers' seed corpus: small valid and broken BMPs made by the project's own encoder
// into DIR/loader, time-of-day texts, command lines and settings files into DIR/clock, kept glyph files made
// by the project's own writer into DIR/glyphs, picture sizes and pixels into DIR/picture, and small pictures
// of every kind the decoder takes, whole, cut short, turned and too large, made by the tests' encoders, into
// DIR/pixbuf, and photos that carry a depth map (GDepth, ExtendedXMP, Dynamic Depth, MPF) into DIR/depth.
// Usage: fuzz_seeds DIR
#include "DepthPhotoFiles.h"
#include "PictureFiles.h"

#include "depth/DepthMap.h"
#include "depth/SampleImages.h"
#include "platform/canvas/GlyphFile.h"
#include "platform/platform.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

void Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<std::uint8_t> Image(int width, int height)
{
    std::vector<std::uint8_t> gray(std::size_t(width) * height);
    for (std::size_t i = 0; i < gray.size(); ++i)
        gray[i] = std::uint8_t(i * 37);
    return sorvane::EncodeGrayBmp(width, height, gray);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
        return 2;
    }
    const std::filesystem::path loader = std::filesystem::path(argv[1]) / "loader";
    const std::filesystem::path clock = std::filesystem::path(argv[1]) / "clock";
    const std::filesystem::path glyphs = std::filesystem::path(argv[1]) / "glyphs";
    std::filesystem::create_directories(loader);
    std::filesystem::create_directories(clock);
    std::filesystem::create_directories(glyphs);

    Write(loader / "valid-1x3.bmp", Image(1, 3));
    Write(loader / "valid-4x4.bmp", Image(4, 4));
    Write(loader / "valid-16x9.bmp", Image(16, 9));
    Write(loader / "valid-255x3.bmp", Image(255, 3));
    auto cut = Image(4, 4);
    cut.resize(cut.size() - 3);
    Write(loader / "broken-fewer-pixels.bmp", cut);
    auto odd = Image(4, 4);
    odd.push_back(0);
    Write(loader / "broken-odd-length.bmp", odd);
    auto header = Image(4, 4);
    header.resize(40);
    Write(loader / "broken-header.bmp", header);
    auto top_down = Image(4, 4);
    top_down[22] = 0xFC;
    top_down[23] = 0xFF;
    Write(loader / "broken-top-down.bmp", top_down);
    auto no_width = Image(4, 4);
    no_width[18] = 0;
    Write(loader / "broken-width-0.bmp", no_width);

    const char* texts[] = {"9:05:59", "21:05:59", "00:00:00", "23:59:59", "12:3", "::", "1:2:3:4", "99:99:99",
                           "", "/s", "/c", "/c:1234", "-p 5678", "/P:42", "/x", "/p",
                           // Command lines, a word a line, and settings files.
                           "-images\n/srv/depth\n-pictures\n--scale\n1.5", "/c:\n12\n-root\n-window-id\n0x2a",
                           "# mine\nimages = ~/Pictures\npictures = yes\nscale = 2\n",
                           "image = \" a b.png \"\r\nIMAGES=x\n", "images = /a\nimages = /b\n",
                           "pictures = maybe\n", "scale\n"};
    int index = 0;
    for (const char* text : texts) {
        std::ofstream(clock / ("text" + std::to_string(index++))) << text;
    }

    // Two sizes, one with a glyph of 3 x 3 pixels and one with an empty glyph, drawn at one density
    // and at two.
    sorvane::SizeTable sizes;
    std::vector<const sorvane::SizeCache*> written;
    for (const int size_26_6 : {432, 1536}) {
        auto size = std::make_unique<sorvane::SizeCache>();
        size->size_26_6 = size_26_6;
        size->ascender = 6;
        size->descender = -2;
        size->coverage = {0, 255, 17, 34, 119, 255, 0, 68, 85};
        size->glyphs['A'] = sorvane::Glyph{0, 0, 5, 4, 3, 3, true};
        size->glyphs[' '] = sorvane::Glyph{0, 0, 0, 3, 0, 0, true};
        size->densities = {sorvane::Density(1.5)};
        if (size_26_6 == 1536)
            size->densities.insert(size->densities.begin(), sorvane::Density(1.0));
        written.push_back(size.get());
        sizes.emplace(size_26_6, std::move(size));
    }
    const std::string kept =
        sorvane::GlyphFileBytes({"/usr/share/fonts/f.ttf", 757076, 1, 0x020C01}, written);
    std::ofstream(glyphs / "two-sizes", std::ios::binary).write(kept.data(), std::streamsize(kept.size()));
    std::ofstream(glyphs / "cut", std::ios::binary).write(kept.data(), std::streamsize(kept.size() / 2));

    const std::filesystem::path picture = std::filesystem::path(argv[1]) / "picture";
    const std::filesystem::path pixbuf = std::filesystem::path(argv[1]) / "pixbuf";
    std::filesystem::create_directories(picture);
    std::filesystem::create_directories(pixbuf);
    // Width, height and side as little-endian pairs, then pixels.
    Write(picture / "wide-to-256", {0x3F, 0x01, 0xEF, 0x00, 0x00, 0x01, 10, 200, 30, 255, 90, 0, 128, 7});
    Write(picture / "grown-padded", {5, 0, 3, 0, 29, 0, 255, 255, 255, 255, 0, 0, 0, 0});
    namespace files = sorvane::testing;
    const sorvane::RgbaPicture small = files::PatternPicture(24, 16);
    for (const char* kind : {"png", "jpeg", "bmp", "tiff"}) {
        const files::Bytes bytes = files::EncodePicture(small, kind);
        Write(pixbuf / (std::string("whole.") + kind), bytes);
        Write(pixbuf / (std::string("cut.") + kind),
              files::Bytes(bytes.begin(), bytes.begin() + bytes.size() / 2));
        Write(pixbuf / (std::string("large.") + kind), files::WithHeaderSize(bytes, kind, 9000, 8000));
    }
    const files::Bytes gif = files::EncodeGif({small, files::PatternPicture(24, 16)});
    Write(pixbuf / "frames.gif", gif);
    Write(pixbuf / "large.gif", files::WithHeaderSize(gif, "gif", 9000, 8000));
    Write(pixbuf / "gray8.bmp", files::EncodeGray8Bmp(small));
    Write(pixbuf / "turned.jpeg", files::WithExifOrientation(files::EncodePicture(small, "jpeg"), 6));
    const std::string pgm = "P5\n3 2\n255\n\x01\x02\x03\x04\x05\x06";
    Write(pixbuf / "levels.pgm", files::Bytes(pgm.begin(), pgm.end()));

    const std::filesystem::path depth = std::filesystem::path(argv[1]) / "depth";
    std::filesystem::create_directories(depth);
    const files::Bytes jpeg = files::EncodePicture(files::DarkSubject(16, 12), "jpeg");
    const files::Bytes map = files::EncodePicture(files::Filled(8, 6, 0, 255), "png");
    Write(depth / "gdepth.jpg", files::GDepthJpeg(jpeg, map));
    Write(depth / "extended.jpg", files::GDepthExtendedJpeg(jpeg, map, {2, 0, 1}));
    Write(depth / "dynamic.jpg",
          files::DynamicDepthJpeg(jpeg, {{"image/png", "Depth", "android/depthmap", map, 2}},
                                  files::DynamicDepthMap("Depth", "android/depthmap")));
    Write(depth / "mpf.jpg",
          files::MpfJpeg(jpeg, {files::AppleAuxiliary(jpeg, "urn:com:apple:photo:2018:aux:disparity")}));
    Write(depth / "exif.jpg", files::WithExifOrientation(jpeg, 6));
    return 0;
}
