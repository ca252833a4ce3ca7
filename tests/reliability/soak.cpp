// A long run of the real rain on the memory back end at 4096 columns, with images switching as
// they do on screen, to show that memory stays flat: it prints the resident memory after frame
// 1,000 and at the end and fails when it grew by more than 1 MB. Every map holds every gray level,
// so the glyph cache (bounded by the 256 font sizes) is full well before frame 1,000.
// Usage: sorvane_soak [FRAMES]   (default 200,000)
#include "TempFolder.h"
#include "depth/SampleImages.h"

#include "app/Main.h"
#include "common/Ending.h"
#include "platform/memory/MemoryForm.h"
#include "platform/memory/VirtualClockServices.h"
#include "rain/Rain.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace sorvane;

long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Maps of the given size whose every row runs through all 256 gray levels from its own start.
void WriteMap(const std::filesystem::path& path, int width, int height, int shift)
{
    std::vector<std::uint8_t> gray(std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            gray[std::size_t(y) * width + x] = std::uint8_t((x + y * 29 + shift) & 255);
    auto bmp = EncodeGrayBmp(width, height, gray);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
}

class Meter : public RainObserver {
  public:
    long after_first_thousand = -1;

    void ImageLoaded(const std::string&, const DepthMap&) override { ++images; }
    void FrameStarted(long frame) override
    {
        frames = frame;
        if (frame == 1001)
            after_first_thousand = ResidentKilobytes();
    }
    void GlyphStamped(int, int, int, int, Colour, float, int) override {}
    void EraserStamped(int, int, int, int, float) override {}
    void Flashed(Colour) override {}
    void FlashWithheld(Colour) override {}

    long images = 0;
    long frames = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const long frames = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 200000;
    if (frames <= 1000) {
        std::fprintf(stderr, "sorvane_soak: run more than 1,000 frames\n");
        return 2;
    }
    sorvane::testing::TempFolder images("sorvane-soak");
    const std::filesystem::path& folder = images.Path();
    for (int i = 0; i < 5; ++i)
        WriteMap(folder / ("wide" + std::to_string(i) + ".bmp"), 4096, 8, i * 51);
    WriteMap(folder / "tall.bmp", 4096, 64, 7);
    WriteMap(folder / "square.bmp", 256, 256, 0);
    WriteMap(folder / "narrow.bmp", 1024, 4, 3);

    MemoryForm form(1920, 1080, FindRainFontFile());
    VirtualClockServices services(ParseClockText("12:00:00"));
    Meter meter;
    auto begin = std::chrono::steady_clock::now();
    int code = RunProgram(form, services, folder.string(), {.observer = &meter, .frame_limit = frames});
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    long at_end = ResidentKilobytes();

    long growth = at_end - meter.after_first_thousand;
    std::printf("frames: %ld in %.1f s (%.0f per second), images loaded: %ld, exit code %d\n", meter.frames,
                seconds, static_cast<double>(meter.frames) / seconds, meter.images, code);
    std::printf("resident memory after frame 1,000: %ld kB; at the end: %ld kB; growth %ld kB\n",
                meter.after_first_thousand, at_end, growth);
    if (code != ExitClean || meter.frames != frames) {
        std::printf("FAIL: the run did not end cleanly after %ld frames\n", frames);
        return 1;
    }
    if (growth > 1024) {
        std::printf("FAIL: resident memory grew by more than 1 MB\n");
        return 1;
    }
    std::printf("PASS\n");
    return 0;
}
