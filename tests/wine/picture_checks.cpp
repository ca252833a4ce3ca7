// The picture checks, run by win32_checks --pictures DIR.
#include "PictureChecks.h"
#include "depth/BmpLoader.h"

#include "Checks.h"
#include "DepthPhotoFiles.h"
#include "common/Ending.h"
#include "depth/PhotoDepth.h"
#include "depth/PictureCache.h"
#include "depth/PicturePicker.h"
#include "platform/win32/WicDecoder.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32Services.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace checks {

namespace {

using sorvane::RgbaPicture;

std::string folder;

std::string PathOf(const std::string& name) { return folder + "\\" + name; }

RgbaPicture Decode(const std::string& name) { return sorvane::DecodePictureFile({PathOf(name), 1, nullptr}); }

// The error a decode gives, or "" when it decodes.
std::string DecodeError(const std::string& name)
{
    try {
        Decode(name);
    } catch (const sorvane::RunTimeError& error) {
        return error.what();
    }
    return "";
}

struct Colour {
    int red, green, blue, alpha;
};

Colour PixelAt(const RgbaPicture& picture, int x, int y)
{
    const std::uint8_t* p = &picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

bool Near(Colour seen, Colour wanted, int tolerance)
{
    return std::abs(seen.red - wanted.red) <= tolerance && std::abs(seen.green - wanted.green) <= tolerance &&
           std::abs(seen.blue - wanted.blue) <= tolerance && seen.alpha == wanted.alpha;
}

std::string Describe(Colour colour)
{
    return std::to_string(colour.red) + "," + std::to_string(colour.green) + "," +
           std::to_string(colour.blue) + "," + std::to_string(colour.alpha);
}

void CheckOrientations()
{
    const RgbaPicture upright = Decode("upright.png");
    Check(upright.width == 30 && upright.height == 20, "the upright picture is 30 x 20");
    for (int tag = 2; tag <= 8; ++tag) {
        // Built a piece at a time: this compiler warns of an overlap that cannot happen in "o" + text.
        std::string name = "o";
        name += std::to_string(tag) + ".tif";
        try {
            const RgbaPicture turned = Decode(name);
            Check(turned.width == upright.width && turned.height == upright.height &&
                      turned.rgba == upright.rgba,
                  name + " (orientation " + std::to_string(tag) + ") comes out upright: " +
                      std::to_string(turned.width) + " x " + std::to_string(turned.height));
        } catch (const std::exception& error) {
            Check(false, name + ": " + error.what());
        }
    }
}

void CheckKinds()
{
    const Colour red{200, 40, 40, 255}, blue{30, 90, 220, 255}, light{199, 199, 199, 255},
        dark{51, 51, 51, 255};
    struct Case {
        const char* name;
        Colour left, right;
        int tolerance;
    };
    const Case cases[] = {
        {"rgb.png", red, blue, 0},
        {"gray.png", light, dark, 1},
        {"png16.png", red, blue, 1},
        {"alpha.png", red, {0, 0, 0, 0}, 255},
        {"rgb.jpg", red, blue, 12},
        {"gray.jpg", light, dark, 6},
        {"progressive.jpg", red, blue, 12},
        {"bmp8.bmp", red, blue, 0},
        {"bmp16.bmp", red, blue, 8},
        {"bmp32.bmp", red, blue, 0},
        {"lzw.tif", red, blue, 1},
        {"two.gif", red, blue, 0}, // the first frame, not the green second one
    };
    std::string decoded;
    for (const Case& item : cases) {
        try {
            const RgbaPicture picture = Decode(item.name);
            const Colour left = PixelAt(picture, 16, 16), right = PixelAt(picture, 48, 16);
            Check(picture.width == 64 && picture.height == 32 && Near(left, item.left, item.tolerance) &&
                      Near(right, item.right, item.tolerance),
                  std::string(item.name) + ": " + std::to_string(picture.width) + " x " +
                      std::to_string(picture.height) + ", left " + Describe(left) + ", right " +
                      Describe(right));
            decoded += std::string(" ") + item.name;
        } catch (const std::exception& error) {
            Check(false, std::string(item.name) + ": " + error.what());
        }
    }
    std::printf("pictures decoded by WIC:%s\n", decoded.c_str());
}

std::vector<std::uint8_t> Bytes(const std::string& name)
{
    std::ifstream file(sorvane::Widen(PathOf(name)).c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void Write(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream file(sorvane::Widen(PathOf(name)).c_str(), std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void PutBigEndian(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * (count - 1 - i)));
}

void PutLittleEndian(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t length)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The small pictures with headers that claim another size: PNG's IHDR (with its checksum),
// JPEG's frame header, BMP's info header, GIF's screen and first image.
void WriteClaimingSize(std::uint32_t width, std::uint32_t height, const std::string& stem)
{
    std::vector<std::uint8_t> png = Bytes("rgb.png");
    PutBigEndian(png, 16, width, 4);
    PutBigEndian(png, 20, height, 4);
    PutBigEndian(png, 29, Crc32(&png[12], 17), 4);
    Write(stem + ".png", png);

    std::vector<std::uint8_t> jpeg = Bytes("rgb.jpg");
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            PutBigEndian(jpeg, i + 5, height, 2);
            PutBigEndian(jpeg, i + 7, width, 2);
            break;
        }
    }
    Write(stem + ".jpg", jpeg);

    std::vector<std::uint8_t> bmp = Bytes("bmp32.bmp");
    PutLittleEndian(bmp, 18, width, 4);
    PutLittleEndian(bmp, 22, height, 4);
    Write(stem + ".bmp", bmp);

    std::vector<std::uint8_t> gif = Bytes("two.gif");
    PutLittleEndian(gif, 6, width, 2);
    PutLittleEndian(gif, 8, height, 2);
    for (std::size_t i = 13 + 3 * (std::size_t{2} << (gif[10] & 7)); i + 9 < gif.size(); ++i) {
        if (gif[i] == 0x2C) { // the first image descriptor
            PutLittleEndian(gif, i + 5, width, 2);
            PutLittleEndian(gif, i + 7, height, 2);
            break;
        }
    }
    Write(stem + ".gif", gif);
}

SIZE_T PeakMemory()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PeakWorkingSetSize;
}

// The size check. Wine's decoders of PNG, JPEG and GIF read every pixel as soon as the file is
// opened, before its size can be asked (1.1 GB set aside for a JPEG that claims 20,000 x 20,000),
// so the size is read from the header by our own reader before WIC sees the file: every kind is
// refused by its size, and no memory is set aside for its pixels.
void CheckTooLarge()
{
    WriteClaimingSize(20000, 20000, "huge");
    WriteClaimingSize(8193, 8192, "over");
    for (const char* stem : {"huge", "over"}) {
        for (const char* kind : {".png", ".jpg", ".bmp", ".gif"}) {
            const std::string name = std::string(stem) + kind;
            const bool huge = stem[0] == 'h';
            const SIZE_T peak_before = PeakMemory();
            const std::string expected =
                sorvane::CannotLoadImage(PathOf(name), huge ? sorvane::TooLargeReason(20000, 20000)
                                                            : sorvane::TooLargeReason(8193, 8192));
            const std::string error = DecodeError(name);
            const std::size_t grown = (PeakMemory() - peak_before) >> 20;
            Check(error == expected && grown < 64, name +
                                                       " is refused by its size, its peak memory grown by " +
                                                       std::to_string(grown) + " MB: " + error);
        }
    }
    // A whole, valid PNG of 30,000 x 30,000 (one colour): refused as fast as a header is read.
    const SIZE_T peak_before = PeakMemory();
    const ULONGLONG start = GetTickCount64();
    const std::string error = DecodeError("whole30000.png");
    const ULONGLONG took = GetTickCount64() - start;
    const std::size_t grown = (PeakMemory() - peak_before) >> 20;
    std::printf("pictures: a whole 30000 x 30000 PNG refused by its header in %llu ms, peak memory grown by "
                "%zu MB (%zu MB in all)\n",
                took, grown, PeakMemory() >> 20);
    Check(error ==
                  sorvane::CannotLoadImage(PathOf("whole30000.png"), sorvane::TooLargeReason(30000, 30000)) &&
              grown < 64,
          "a whole 30000 x 30000 PNG is refused by its size before its pixels: " + error);
}

void CheckFailures()
{
    const std::pair<const char*, const char*> cases[] = {
        {"notes.png", "it is no picture that the system can decode"},
        {"missing.png", "the file does not exist"},
        {"truncated.png", ""}, // Wine's PNG decoder refuses it on opening, Windows' on decoding
    };
    for (const auto& [name, reason] : cases) {
        const std::string error = DecodeError(name);
        const std::string start = sorvane::CannotLoadImage(PathOf(name), reason);
        Check(error.compare(0, start.size(), start) == 0,
              std::string(name) + " is refused by name: " + error);
    }
}

void CheckNonAsciiName()
{
    const std::string name = sorvane::Narrow(L"\u00fcber \u6df1\u5ea6 \U0001F327.png");
    CopyFileW(sorvane::Widen(PathOf("rgb.png")).c_str(), sorvane::Widen(PathOf(name)).c_str(), FALSE);
    try {
        Check(Decode(name).width == 64, "a picture whose name is outside the code page decodes");
    } catch (const std::exception& error) {
        Check(false, std::string("a picture whose name is outside the code page: ") + error.what());
    }
}

void CheckInTheSaver()
{
    sorvane::Win32Services services;
    // The map the core makes of a picture, on another thread as the work ahead makes it.
    sorvane::DepthMap map;
    DWORD worker = 0;
    {
        auto work = services.StartInBackground([&] {
            worker = GetCurrentThreadId();
            map = sorvane::LoadPictureDepthMap(services, PathOf("rgb.jpg"));
        });
        Check(work != nullptr, "work runs beside the rain");
    }
    Check(worker != 0 && worker != GetCurrentThreadId(),
          "on a thread of its own, ended when its handle goes");
    Check(map.Width == 256 && map.Height == 256, "a JPEG becomes a 256 x 256 depth map on that thread");

    const std::atomic<bool> abandoned{true};
    const RgbaPicture dropped = sorvane::DecodePictureFile({PathOf("rgb.png"), 1, &abandoned});
    Check(dropped.rgba.empty(), "a decode given up on returns nothing");
}

// Photos that carry a depth map, their containers written by the tests' own code around pictures
// and maps that ImageMagick made: the map decoded by WIC from memory, near bright where the gray
// level is dark; and a HEIC, which WIC cannot reach here, refused by name.
void CheckDepthPhotos()
{
    namespace files = sorvane::testing;
    const std::vector<std::uint8_t> jpeg = Bytes("depth-picture.jpg"), range = Bytes("depth-range.png"),
                                    disparity = Bytes("depth-disparity.jpg");
    const std::pair<const char*, std::vector<std::uint8_t>> photos[] = {
        {"gdepth.jpg", files::GDepthJpeg(jpeg, range)},
        {"extended.jpg", files::GDepthExtendedJpeg(jpeg, range, {2, 0, 1})},
        {"dynamic.jpg",
         files::DynamicDepthJpeg(jpeg, {{"image/png", "Depth", "android/depthmap", range}},
                                 files::DynamicDepthMap("Depth", "android/depthmap", "RangeInverse"))},
        {"mpf.jpg",
         files::MpfJpeg(jpeg, {files::AppleAuxiliary(disparity, "urn:com:apple:photo:2018:aux:disparity")})},
        {"cat.jpg", jpeg},
    };
    Write("cat-depth.jpg", disparity);
    sorvane::Win32Services services;
    for (const auto& [name, bytes] : photos) {
        Write(name, bytes);
        try {
            const sorvane::PhotoDepth depth = sorvane::MakePhotoDepth(services, PathOf(name), {});
            const sorvane::PhotoDepth gray = sorvane::MakePhotoDepth(services, PathOf(name), {256, {}, true});
            const int near_level = depth.gray[40 * 256 + 40], far_level = depth.gray[200 * 256 + 200];
            const int gray_near = gray.gray[40 * 256 + 40];
            Check(depth.source != sorvane::DepthSource::GrayLevel && near_level >= 200 && far_level <= 55 &&
                      gray_near <= 40,
                  std::string(name) + " rains from " + std::string(sorvane::DepthSourceName(depth.source)) +
                      ": near " + std::to_string(near_level) + ", far " + std::to_string(far_level) +
                      " (its gray level " + std::to_string(gray_near) + " near)");
        } catch (const std::exception& error) {
            Check(false, std::string(name) + ": " + error.what());
        }
    }
    std::printf("pictures: depth maps decoded by WIC from memory: GDepth, ExtendedXMP, Dynamic Depth, MPF, a "
                "-depth file\n");

    const std::vector<std::uint8_t> heic = {0,   0,   0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i',
                                            'c', 0,   0, 0,  0,   'm', 'i', 'f', '1', 'h', 'e',
                                            'i', 'c', 0, 0,  0,   8,   'm', 'e', 't', 'a'};
    Write("owl.heic", heic);
    const std::string error = DecodeError("owl.heic");
    Check(error.rfind(sorvane::CannotLoadImage(PathOf("owl.heic"), "it is a HEIF (HEIC) picture"), 0) == 0 ||
              error.empty(),
          "a HEIC that WIC cannot read is refused by name: " + error);
}

// The walk over a folder's subfolders on the wide calls: hidden folders and reparse points (the
// folder links that pictures.sh made, which Wine shows as such) are not entered, nor the fifth level.
void CheckSubfolders()
{
    sorvane::Win32Services services;
    std::vector<std::string> listed;
    if (auto search = services.SearchImages(PathOf("walk"), sorvane::PictureKinds::AnyPicture)) {
        do
            listed.emplace_back(search->Name());
        while (search->Next());
    }
    const std::vector<std::string> expected = {"a.png", "1\\2\\3\\4\\e.png", "2023\\b.jpg", "2023\\x\\c.gif"};
    std::string seen;
    for (const std::string& name : listed)
        seen += " " + name;
    Check(listed == expected, "the pictures of a folder and its subfolders, no link followed:" + seen);
    std::printf("pictures in subfolders:%s\n", seen.c_str());
}

// What the depth loader says of a picture of another kind, on this platform.
void CheckDepthLoaderHints()
{
    const std::string hint =
        "; to show pictures of any kind, clear \"Use Greyscale Bitmap\" in the saver's settings";
    const std::pair<const char*, std::string> cases[] = {
        {"rgb.jpg", "it is a JPEG picture, not a 24-bit BMP depth image" + hint},
        {"rgb.png", "it is a PNG picture, not a 24-bit BMP depth image" + hint},
        {"bmp8.bmp", "-bit BMP, and a depth image is a 24-bit BMP ("},
    };
    for (const auto& [name, reason] : cases) {
        std::string error;
        try {
            sorvane::LoadDepthMap(PathOf(name));
        } catch (const sorvane::RunTimeError& refusal) {
            error = refusal.what();
        }
        Check(error.find(reason) != std::string::npos && error.ends_with(hint),
              std::string(name) + " as a depth image: " + error);
    }
}

// The saver's own pick over a folder of photos with bad ones among them, through WIC: at every
// second of a minute a good one comes up, and each bad one is named once.
class StillClock : public sorvane::Win32Services {
  public:
    std::string time = "10:00:00";
    std::vector<std::string> notes;
    std::string TimeOfDayText() override { return time; }
    void Note(const std::string& text) override { notes.push_back(text); }
    void ShowMessage(const std::string& text, const std::string&) override
    {
        notes.push_back("message: " + text);
    }
};

void CheckPassOver()
{
    StillClock services;
    sorvane::Random random;
    sorvane::PictureCache cache(services);
    std::string picked;
    bool only_good = true;
    for (int second = 0; second < 60; ++second) {
        services.time = "10:00:" + std::to_string(100 + second).substr(1);
        try {
            const std::string name = sorvane::PickPicture(PathOf("passover"), services, random, cache).name;
            only_good = only_good && name.find("good") != std::string::npos;
            if (picked.find(name) == std::string::npos)
                picked += " " + name;
        } catch (const std::exception& error) {
            Check(false, "a pick at second " + std::to_string(second) + ": " + error.what());
        } catch (const sorvane::ProgramEnd& end) {
            Check(false, "a pick at second " + std::to_string(second) + " ended with " +
                             std::to_string(end.exit_code));
        }
    }
    Check(only_good, "only good photos picked:" + picked);
    std::string named;
    for (const std::string& note : services.notes)
        named += "\n  " + note;
    bool once = services.notes.size() == 4;
    for (const char* bad : {"broken.jpg", "truncated.png", "2024\\empty.gif", "2024\\huge.bmp"})
        once =
            once && std::count_if(services.notes.begin(), services.notes.end(), [&](const std::string& note) {
                        return note.starts_with("passed over until the file changes: cannot load image " +
                                                PathOf("passover\\") + bad + ": ");
                    }) == 1;
    Check(once, "each of the 4 bad photos named once:" + named);
    std::printf("photos picked past the bad ones:%s\n", picked.c_str());
}

} // namespace

void RunPictureChecks(const std::string& pictures)
{
    folder = pictures;
    CheckOrientations();
    CheckKinds();
    CheckTooLarge();
    CheckFailures();
    CheckNonAsciiName();
    CheckInTheSaver();
    CheckDepthPhotos();
    CheckSubfolders();
    CheckDepthLoaderHints();
    CheckPassOver();
}

} // namespace checks
