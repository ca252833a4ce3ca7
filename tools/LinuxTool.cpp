// sorvane-tool on Linux: pictures by gdk-pixbuf, the render on the FreeType canvas, its PNG by stb.
#include "tools/ToolPlatform.h"

#include "platform/memory/MemoryForm.h"
#include "platform/posix/PosixServices.h"
#include "platform/posix/SettingsFile.h"

#include <stb_image_write.h>

#include <stdexcept>

namespace sorvane::tool {

namespace {

class CanvasRenderWindow : public RenderWindow {
  public:
    CanvasRenderWindow(int width, int height, Density density) : form_(width, height, FindRainFontFile())
    {
        ReleaseFontLookup();
        form_.SetDensity(density);
    }

    Form1& Window() override { return form_; }

    void SavePng(const std::string& path) override
    {
        const Canvas& canvas = form_.canvas();
        const int width = canvas.Width(), height = canvas.Height();
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
        std::uint8_t* out = rgb.data();
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                std::uint32_t pixel = canvas.PixelAt(x, y);
                *out++ = static_cast<std::uint8_t>(pixel >> 16);
                *out++ = static_cast<std::uint8_t>(pixel >> 8);
                *out++ = static_cast<std::uint8_t>(pixel);
            }
        }
        if (!stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3))
            throw std::runtime_error("cannot write " + path);
    }

  private:
    MemoryForm form_;
};

} // namespace

std::vector<std::string> CommandWords(int argc, char** argv) { return {argv + 1, argv + argc}; }

std::FILE* OpenForWriting(const std::string& path) { return std::fopen(path.c_str(), "wb"); }

std::string SettingsFilePath() { return UserSettingsFile(); }

std::optional<std::string> ReadSettings(const std::string& path)
{
    SettingsFileText file = ReadSettingsFile(path);
    if (!file.error.empty())
        throw std::runtime_error(file.error);
    return file.text;
}

void WriteSettings(const std::string& path, const std::string& text) { WriteSettingsFile(path, text); }

std::unique_ptr<RenderWindow> MakeRenderWindow(int width, int height, Density density)
{
    return std::make_unique<CanvasRenderWindow>(width, height, density);
}

std::unique_ptr<Services> MakeRenderServices(long start_milliseconds_of_day, std::string& message)
{
    return std::make_unique<RenderServices<PosixServices>>(start_milliseconds_of_day, message);
}

} // namespace sorvane::tool
