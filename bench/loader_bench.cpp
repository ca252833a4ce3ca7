// The loader against the plain read of the same file into memory, at three image sizes. Bytes per
// second are reported so that linear growth shows as a steady rate.
#include "BenchFiles.h"

#include "depth/BmpLoader.h"
#include "depth/DepthMap.h"
#include "depth/SampleImages.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

using namespace sorvane;

// One BMP file per side length, made on first use.
const std::string& ImageFile(int side)
{
    static std::map<int, std::string> files;
    auto found = files.find(side);
    if (found != files.end())
        return found->second;
    static const std::string folder = bench::ScratchFolder("loader");
    std::string path = folder + "/" + std::to_string(side) + ".bmp";
    bench::WriteFile(path, EncodeGrayBmp(side, side, bench::PatternGray(side, side)));
    return files.emplace(side, path).first->second;
}

// What any loader must at least do: open the file, learn its size, read it whole.
std::vector<std::uint8_t> ReadWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(std::filesystem::file_size(path));
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void BM_ReadFile(benchmark::State& state)
{
    const std::string& path = ImageFile(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadWhole(path));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

void BM_LoadDepthMap(benchmark::State& state)
{
    const std::string& path = ImageFile(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadDepthMap(path));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

BENCHMARK(BM_ReadFile)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadDepthMap)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMicrosecond);

} // namespace
