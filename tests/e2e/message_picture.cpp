// Draws a screen message as every canvas back end draws it (the shared message layout) and writes
// it as a binary PPM, so that a test can hold a screenshot of the real saver's message against what
// the message should look like.
// Usage: message_picture WIDTH HEIGHT SCALE CAPTION PROMPT TEXT OUT.ppm   (TEXT in UTF-8)
#include "platform/canvas/Canvas.h"
#include "platform/canvas/MessageText.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 8) {
        std::fprintf(stderr, "usage: message_picture WIDTH HEIGHT SCALE CAPTION PROMPT TEXT OUT.ppm\n");
        return 2;
    }
    try {
        const int width = std::atoi(argv[1]);
        const int height = std::atoi(argv[2]);
        sorvane::Canvas canvas(sorvane::FindRainFontFile());
        canvas.SetDensity(sorvane::Density(std::atof(argv[3])));
        canvas.Resize(width, height);
        sorvane::DrawScreenMessage(canvas, sorvane::ScreenMessage{argv[6], argv[4], argv[5]});
        std::ofstream out(argv[7], std::ios::binary);
        out << "P6\n" << width << " " << height << "\n255\n";
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint32_t pixel = canvas.PixelAt(x, y);
                const char rgb[3] = {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8),
                                     static_cast<char>(pixel)};
                out.write(rgb, 3);
            }
        }
        return out ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "message_picture: %s\n", error.what());
        return 1;
    }
}
