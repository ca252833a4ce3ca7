// An image switch in pictures mode, for JPEG photos of 1, 12 and 24 megapixels that the bench
// encodes itself (a gradient with noise, at a camera's quality): the decode and conversion at the
// photo's full size, the same decoded reduced as the saver does it, the conversion alone, a map
// kept from before, and the whole image cycle once the maps were made ahead.
#include "BenchFiles.h"

#include "PictureFiles.h"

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

// A window that draws nothing: the cycle's own cost is measured.
class NoWindow : public Form1 {
  public:
    void Show() override {}
    void Maximize() override {}
    float Width() const override { return 1920 * TwipsPerPixel; }
    float Height() const override { return 1080 * TwipsPerPixel; }
    void SetForeColor(Colour) override {}
    void SetFontSize(float) override {}
    void SetBackColor(Colour) override {}
    bool SetBkMode(int) override { return true; }
    bool TextOutA(int, int, std::string_view) override { return true; }
    void DoEvents() override {}
};

// The whole image cycle (pick, map, what to make ahead) over a folder of the three photos, once
// the work ahead has made every map.
void BM_ImageCycleMadeAhead(benchmark::State& state)
{
    for (int megapixels : {1, 12, 24})
        PhotoFile(megapixels);
    PosixServices services;
    NoWindow form;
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

BENCHMARK(BM_SwitchDecodedWhole)->Arg(1)->Arg(12)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchDecodedReduced)->Arg(1)->Arg(12)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchPngWhole)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertOnly)->Arg(1)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchKeptMap)->Arg(24)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageCycleMadeAhead)->Unit(benchmark::kMicrosecond);

} // namespace
