// The picker over a real folder of 10,000 image files: two listings of the folder and the choice.
#include "BenchFiles.h"

#include "depth/DepthMap.h"
#include "platform/posix/PosixServices.h"

#include <benchmark/benchmark.h>

#include <cstdio>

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

BENCHMARK(BM_PickImageFile)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
