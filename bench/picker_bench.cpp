// The picker over real folders: 10,000 depth images in one folder (two listings of the folder and
// the choice), and in pictures mode the whole image switch (pick, the map kept from before, what to
// make ahead) over 10,000 photos, all in one folder or in 100 subfolders of 100.
#include "BenchFiles.h"
#include "Fakes.h"

#include "common/Ending.h"
#include "depth/DepthMap.h"
#include "depth/ImagePicker.h"
#include "depth/SampleImages.h"
#include "platform/platform.h"
#include "platform/posix/PosixServices.h"
#include "rain/Rain.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>

namespace {

using namespace sorvane;

void BM_PickImageFile(benchmark::State& state)
{
    const int files = static_cast<int>(state.range(0));
    static const std::string folder = [files] {
        std::string made = bench::ScratchFolder("picker");
        const std::vector<std::uint8_t> tiny = EncodeGrayBmp(4, 4, std::vector<std::uint8_t>(16, 128));
        for (int i = 0; i < files; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/image%05d.bmp", i);
            bench::WriteFile(made + name, tiny);
        }
        return made;
    }();
    PosixServices services;
    Random random;
    for (auto _ : state)
        benchmark::DoNotOptimize(PickImageFile(folder, services, random));
}

// 10,000 small BMPs (which the picture decoder reads as it reads any photo) in `folders` subfolders
// of the same number each, or all in the folder itself when folders is 1.
const std::string& PhotoFolder(int folders)
{
    static std::map<int, std::string> made;
    if (auto found = made.find(folders); found != made.end())
        return found->second;
    const std::string top = bench::ScratchFolder("photos");
    const std::vector<std::uint8_t> tiny = EncodeGrayBmp(8, 8, bench::PatternGray(8, 8));
    constexpr int Photos = 10000;
    for (int f = 0; f < folders; ++f) {
        char sub[32];
        std::snprintf(sub, sizeof sub, "/%04d", 2000 + f);
        const std::string folder = folders == 1 ? top : top + sub;
        std::filesystem::create_directories(folder);
        for (int i = 0; i < Photos / folders; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/photo%05d.bmp", i);
            bench::WriteFile(folder + name, tiny);
        }
    }
    return made.emplace(folders, top).first->second;
}

// The real listing and decoder, at a clock that stands still: every switch picks the same photo,
// whose map is then kept, so that what is measured is the switch itself.
class StillClock : public PosixServices {
  public:
    std::string TimeOfDayText() override { return "12:00:31"; }
};

void BM_PictureSwitch(benchmark::State& state)
{
    const std::string& folder = PhotoFolder(static_cast<int>(state.range(0)));
    StillClock services;
    testing::QuietForm form(1920, 1080);
    Random random;
    Rain rain(form, services, random, folder);
    rain.kinds = PictureKinds::AnyPicture;
    try {
        BeginImageCycle(rain);
    } catch (const ProgramEnd&) {
        state.SkipWithError("no picture found in the folder");
        return;
    }
    for (auto _ : state)
        BeginImageCycle(rain);
    state.counters["made_now"] = rain.pictures->MadeNow();
}

BENCHMARK(BM_PickImageFile)->Arg(10000)->Unit(benchmark::kMillisecond);
// 1: 10,000 photos in the folder itself; 100: in 100 subfolders of 100.
BENCHMARK(BM_PictureSwitch)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
