// One frame of the real rain on a 1920 x 1080 memory window with every column stamping: glyph
// cache, drawing and the damage list taken as the X11 and Wayland windows take it. The virtual clock does
// not sleep, so the frame's own 20 ms pause costs nothing here.
// Instruction counts of the timed frames alone, repeatable on a busy machine: bench/frame_count.sh.
#include "BenchFiles.h"

#include "platform/memory/MemoryForm.h"
#include "platform/memory/VirtualClockServices.h"
#include "rain/Rain.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>

namespace {

using namespace sorvane;

// The frames that are timed, apart from the warming ones, for callgrind to count.
[[gnu::noinline]] void TimedFrame(Rain& rain)
{
    RunFrame(rain);
    benchmark::ClobberMemory(); // not a tail call, which callgrind would not see as one
}

void BM_RainFrame(benchmark::State& state)
{
    const int columns = static_cast<int>(state.range(0));
    // Rows that land on the screen: the map's height follows the screen's shape.
    const int rows = columns * 1080 / 1920;
    MemoryForm form(1920, 1080, FindRainFontFile());
    VirtualClockServices services(0);
    Random random(1);
    Rain rain(form, services, random, "unused");
    rain.map.Width = columns;
    rain.map.Height = rows;
    rain.map.Pixels = bench::PatternGray(columns, rows);
    rain.ColumnScale = static_cast<double>(form.Width()) / columns;
    rain.RowScale = rain.ColumnScale;
    rain.FrameBudget = INT_MAX;

    // Half the columns one step before a glyph row, half one step before an eraser row, spread
    // over the height; restored before every frame so that every column stamps every frame.
    std::vector<std::int32_t> start(rain.DropRows.size(), Idle);
    for (int column = 0; column < columns; ++column) {
        int row = (column * 37) % (rows - 2);
        start[column] = column % 2 == 0 ? row : rows + 1 + row;
    }
    // Warm the glyph cache: every size the map holds is rendered once before timing.
    for (int frame = 0; frame < 4; ++frame) {
        rain.DropRows = start;
        RunFrame(rain);
    }
    for (auto _ : state) {
        std::copy(start.begin(), start.begin() + columns, rain.DropRows.begin());
        auto begin = std::chrono::steady_clock::now();
        TimedFrame(rain);
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    }
    state.counters["stamps/frame"] = columns;
}

BENCHMARK(BM_RainFrame)
    ->Arg(256)
    ->Arg(4096)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("max",
                        [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
    ->Unit(benchmark::kMillisecond);

} // namespace
