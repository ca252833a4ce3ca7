// An image switch in pictures mode, for JPEG photos of 1, 12 and 24 megapixels that the bench
// encodes itself (a gradient with noise, at a camera's quality): the decode and conversion at the
// photo's full size, the same decoded reduced as the saver does it, the conversion alone, a map
// kept from before, and the whole image cycle once the maps were made ahead; and a 12-megapixel
// photo that carries its depth map (Dynamic Depth, a 640 x 480 PNG appended), made now and kept.
#include "BenchFiles.h"
#include "Fakes.h"

#include "DepthPhotoFiles.h"
#include "PictureFiles.h"

#include "depth/PhotoDepth.h"
#include "depth/PictureCache.h"
#include "depth/PictureDepth.h"
#include "platform/pixbuf/PixbufDecoder.h"
#include "platform/posix/PosixServices.h"
#include "rain/Rain.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <map>
#include <thread>

namespace {

using namespace sorvane;

struct Size {
    int width, height;
};

Size SizeFor(int megapixels)
{
    switch (megapixels) {
    case 1:
        return {1152, 864};
    case 12:
        return {4000, 3000};
    default:
        return {6000, 4000};
    }
}

// A photo-like picture: smooth light across it, and noise that JPEG cannot throw away.
RgbaPicture Photo(Size size)
{
    RgbaPicture picture{size.width, size.height,
                        std::vector<std::uint8_t>(std::size_t(size.width) * size.height * 4)};
    std::uint32_t noise = 12345;
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            std::uint8_t* p = &picture.rgba[(std::size_t(y) * size.width + x) * 4];
            const int grain = int(noise >> 27) - 16;
            p[0] = std::uint8_t(std::clamp(x * 200 / size.width + grain, 0, 255));
            p[1] = std::uint8_t(std::clamp(y * 200 / size.height + grain, 0, 255));
            p[2] = std::uint8_t(std::clamp((x + y) * 100 / size.width + grain, 0, 255));
            p[3] = 255;
        }
    }
    return picture;
}

// One file per size and kind, made on first use, in one folder.
const std::string& Folder()
{
    static const std::string folder = bench::ScratchFolder("pictures");
    return folder;
}

const std::string& PhotoFile(int megapixels, const char* kind = "jpeg")
{
    static std::map<std::string, std::string> files;
    const std::string key = std::to_string(megapixels) + kind;
    if (auto found = files.find(key); found != files.end())
        return found->second;
    const std::string path =
        Folder() + "/photo" + std::to_string(megapixels) + (kind[0] == 'j' ? ".jpg" : ".png");
    bench::WriteFile(path, testing::EncodePicture(Photo(SizeFor(megapixels)), kind, "90"));
    return files.emplace(key, path).first->second;
}

void BM_SwitchDecodedWhole(benchmark::State& state)
{
    const std::string& path = PhotoFile(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(DepthMapFromPicture(DecodePictureFile({path, INT_MAX, nullptr})));
}

void BM_SwitchDecodedReduced(benchmark::State& state)
{
    const std::string& path = PhotoFile(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(DepthMapFromPicture(DecodePictureFile({path, DepthMapSide, nullptr})));
}

void BM_SwitchPngWhole(benchmark::State& state)
{
    const std::string& path = PhotoFile(int(state.range(0)), "png");
    for (auto _ : state)
        benchmark::DoNotOptimize(DepthMapFromPicture(DecodePictureFile({path, DepthMapSide, nullptr})));
}

void BM_ConvertOnly(benchmark::State& state)
{
    const RgbaPicture picture = Photo(SizeFor(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(DepthMapFromPicture(picture));
}

void BM_SwitchKeptMap(benchmark::State& state)
{
    const std::string& path = PhotoFile(int(state.range(0)));
    PosixServices services;
    PictureCache cache(services);
    cache.Load(path);
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.Load(path));
}

// The whole image cycle (pick, map, what to make ahead) over a folder of the three photos, once
// the work ahead has made every map.
void BM_ImageCycleMadeAhead(benchmark::State& state)
{
    for (int megapixels : {1, 12, 24})
        PhotoFile(megapixels);
    PosixServices services;
    testing::QuietForm form(1920, 1080);
    Random random;
    Rain rain(form, services, random, Folder());
    rain.kinds = PictureKinds::AnyPicture;
    BeginImageCycle(rain);
    while (rain.pictures->MadeAhead() + rain.pictures->MadeNow() < 3) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        BeginImageCycle(rain);
    }
    for (auto _ : state)
        BeginImageCycle(rain);
    state.counters["made_now"] = rain.pictures->MadeNow();
    state.counters["made_ahead"] = rain.pictures->MadeAhead();
}

// A photo of 4000 x 3000 carrying a Dynamic Depth map of 640 x 480, as a phone's portrait mode
// writes one.
const std::string& DepthPhotoFile()
{
    static const std::string path = [] {
        const std::string file = Folder() + "/depth12.jpg";
        const testing::Bytes jpeg = testing::EncodePicture(Photo(SizeFor(12)), "jpeg", "90");
        const testing::Bytes map = testing::EncodePicture(testing::Filled(640, 480, 0, 255), "png");
        bench::WriteFile(file,
                         testing::DynamicDepthJpeg(jpeg, {{"image/png", "Depth", "android/depthmap", map}},
                                                   testing::DynamicDepthMap("Depth", "android/depthmap")));
        return file;
    }();
    return path;
}

// The switch to a depth photo whose map is made on the spot: the picture decoded reduced, the file
// walked, the depth map decoded and placed, for a 1920 x 1080 screen.
void BM_SwitchDepthPhoto(benchmark::State& state)
{
    const std::string& path = DepthPhotoFile();
    PosixServices services;
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadPictureDepthMap(services, path, {1920, 1080}));
}

// The same photo's gray level, for comparison: the depth map's share of the switch.
void BM_SwitchDepthPhotoGrayLevel(benchmark::State& state)
{
    const std::string& path = DepthPhotoFile();
    PosixServices services;
    for (auto _ : state)
        benchmark::DoNotOptimize(MakePhotoDepth(services, path, {DepthMapSide, {1920, 1080}, true}));
}

// The switch once the map is kept (as the work ahead leaves it): what the frame loop waits for.
void BM_SwitchDepthPhotoKept(benchmark::State& state)
{
    const std::string& path = DepthPhotoFile();
    PosixServices services;
    PictureCache cache(services);
    cache.Load(path, {1920, 1080});
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.Load(path, {1920, 1080}));
}

BENCHMARK(BM_SwitchDecodedWhole)->Arg(1)->Arg(12)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchDecodedReduced)->Arg(1)->Arg(12)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchPngWhole)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertOnly)->Arg(1)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchKeptMap)->Arg(24)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageCycleMadeAhead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SwitchDepthPhoto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchDepthPhotoGrayLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchDepthPhotoKept)->Unit(benchmark::kMicrosecond);

} // namespace
