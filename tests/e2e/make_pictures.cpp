// Pictures for the end-to-end scripts, made by the tests' own encoders:
//   make_pictures quarter OUT W H          black, the top-left quarter of its centred square white
//   make_pictures pattern OUT W H [TURN]   colours that change across and down; a JPEG stored a
//                                          quarter turn away with EXIF orientation TURN (6 or 8)
//   make_pictures huge OUT W H             one colour, a whole valid PNG however large
//   make_pictures depth OUT W H KIND       a JPEG photo whose gray level is the quarter picture
//                                          inverted, carrying the quarter as its depth map: KIND
//                                          gdepth, extended, dynamic, mpf, or beside (the depth
//                                          in OUT's NAME-depth.png)
//   make_pictures portrait OUT W H         a portrait-mode photo: a dark figure before a light
//                                          wall, carrying its depth map (Dynamic Depth)
// The kind follows OUT's extension, letter case aside: .png, .jpg or .jpeg, .bmp, .tif or .gif.
#include "DepthPhotoFiles.h"
#include "PictureFiles.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

using sorvane::RgbaPicture;
using namespace sorvane::testing;

RgbaPicture Quarter(int width, int height)
{
    RgbaPicture picture{width, height, Bytes(std::size_t(width) * height * 4, 0)};
    const int side = std::min(width, height), left = (width - side) / 2, top = (height - side) / 2;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &picture.rgba[(std::size_t(y) * width + x) * 4];
            const bool white = y >= top && y < top + side / 2 && x >= left && x < left + side / 2;
            p[0] = p[1] = p[2] = white ? 255 : 0;
            p[3] = 255;
        }
    }
    return picture;
}

Bytes Encode(const RgbaPicture& picture, const std::string& out, int turn)
{
    std::string extension = out.substr(out.rfind('.') + 1);
    for (char& ch : extension)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (extension == "jpeg")
        extension = "jpg";
    if (extension == "jpg" && turn != 0)
        return WithExifOrientation(EncodePicture(StoredForOrientation(picture, turn), "jpeg"), turn);
    if (extension == "jpg")
        return EncodePicture(picture, "jpeg");
    if (extension == "gif")
        return EncodeGif({picture});
    if (extension == "tif")
        return EncodePicture(picture, "tiff");
    if (extension == "png" || extension == "bmp")
        return EncodePicture(picture, extension.c_str());
    throw std::invalid_argument("no encoder for ." + extension);
}

RgbaPicture Inverted(RgbaPicture picture)
{
    for (std::size_t i = 0; i < picture.rgba.size(); ++i)
        if (i % 4 != 3)
            picture.rgba[i] = std::uint8_t(255 - picture.rgba[i]);
    return picture;
}

// The photo and its depth, near bright where the quarter is white; each kind stores it its way.
Bytes DepthPhoto(int width, int height, const std::string& kind, const std::string& out)
{
    const Bytes jpeg = EncodePicture(Inverted(Quarter(width, height)), "jpeg");
    const RgbaPicture depth = Quarter(width / 2, height / 2);
    const Bytes range = EncodePicture(Inverted(depth), "png"); // a stored 0 is near
    if (kind == "gdepth")
        return GDepthJpeg(jpeg, range);
    if (kind == "extended")
        return GDepthExtendedJpeg(jpeg, range, {1, 2, 0});
    if (kind == "dynamic")
        return DynamicDepthJpeg(jpeg, {{"image/png", "Depth", "android/depthmap", range}},
                                DynamicDepthMap("Depth", "android/depthmap", "RangeInverse"));
    if (kind == "mpf")
        return MpfJpeg(
            jpeg, {AppleAuxiliary(EncodePicture(depth, "jpeg"), "urn:com:apple:photo:2018:aux:disparity")});
    if (kind == "beside") {
        const Bytes map = EncodePicture(depth, "png");
        std::ofstream(out.substr(0, out.rfind('.')) + "-depth.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(map.data()), std::streamsize(map.size()));
        return jpeg;
    }
    throw std::invalid_argument("unknown depth kind " + kind);
}

// A figure (head and shoulders) before a wall with a window, and the depth a phone would measure:
// the figure near, rounded, the wall far, the floor coming nearer towards the bottom.
Bytes Portrait(int width, int height)
{
    RgbaPicture picture{width, height, Bytes(std::size_t(width) * height * 4)};
    const int depth_width = width / 4, depth_height = height / 4;
    RgbaPicture depth{depth_width, depth_height, Bytes(std::size_t(depth_width) * depth_height * 4)};
    // How far inside the figure a point is, 0 outside to 1 at its middle.
    auto inside = [&](double x, double y) {
        const double head = 1 - std::hypot((x - 0.5) / 0.13, (y - 0.36) / 0.17);
        const double body = 1 - std::hypot((x - 0.5) / 0.30, (y - 0.98) / 0.42);
        return std::max({0.0, head, body});
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width, v = double(y) / height;
            std::uint8_t* p = &picture.rgba[(std::size_t(y) * width + x) * 4];
            const bool window = u > 0.68 && u < 0.9 && v > 0.12 && v < 0.5;
            const double wall = window ? 250 : 205 - 40 * v + 8 * std::sin(u * 90) * std::sin(v * 70);
            const double figure = inside(u, v);
            const double shade = 70 + 40 * figure;
            const double level = figure > 0 ? shade : wall;
            p[0] = std::uint8_t(std::clamp(level * (figure > 0 ? 1.25 : 1.0), 0.0, 255.0));
            p[1] = std::uint8_t(std::clamp(level * (figure > 0 ? 0.9 : 1.0), 0.0, 255.0));
            p[2] = std::uint8_t(std::clamp(level * (figure > 0 ? 0.7 : 0.97), 0.0, 255.0));
            p[3] = 255;
        }
    }
    for (int y = 0; y < depth_height; ++y) {
        for (int x = 0; x < depth_width; ++x) {
            const double u = double(x) / depth_width, v = double(y) / depth_height;
            const double figure = inside(u, v);
            // Google's RangeInverse: a stored 0 is near.
            const double stored =
                figure > 0 ? 60 - 50 * std::sqrt(figure) : (v > 0.8 ? 250 - 200 * (v - 0.8) : 250);
            std::uint8_t* p = &depth.rgba[(std::size_t(y) * depth_width + x) * 4];
            p[0] = p[1] = p[2] = std::uint8_t(std::clamp(stored, 0.0, 255.0));
            p[3] = 255;
        }
    }
    return DynamicDepthJpeg(EncodePicture(picture, "jpeg", "92"),
                            {{"image/png", "Depth", "android/depthmap", EncodePicture(depth, "png")}},
                            DynamicDepthMap("Depth", "android/depthmap", "RangeInverse"));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: make_pictures quarter|pattern|huge|depth|portrait OUT W H [TURN|KIND]\n");
        return 2;
    }
    const std::string kind = argv[1], out = argv[2];
    const int width = std::stoi(argv[3]), height = std::stoi(argv[4]);
    const int turn = argc > 5 && kind != "depth" ? std::stoi(argv[5]) : 0;
    try {
        Bytes bytes;
        if (kind == "quarter")
            bytes = Encode(Quarter(width, height), out, turn);
        else if (kind == "pattern")
            bytes = Encode(PatternPicture(width, height), out, turn);
        else if (kind == "depth")
            bytes = DepthPhoto(width, height, argc > 5 ? argv[5] : "", out);
        else if (kind == "portrait")
            bytes = Portrait(width, height);
        else if (kind == "huge")
            bytes = OneColourPng(std::uint32_t(width), std::uint32_t(height));
        else
            throw std::invalid_argument("unknown kind " + kind);
        std::ofstream file(out, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!file)
            throw std::runtime_error("cannot write " + out);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_pictures: %s\n", error.what());
        return 1;
    }
    return 0;
}
