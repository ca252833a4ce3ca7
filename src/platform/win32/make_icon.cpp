// Draws the application icon, sorvane.ico: 48 x 48 in 256 colours, green rain on black, brighter
// where a sphere bulges towards the viewer. The .ico beside this file is its output; regenerate
// it with a host compiler:
//   c++ -std=c++20 -o make_icon src/platform/win32/make_icon.cpp
//   ./make_icon src/platform/win32/sorvane.ico
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <vector>

namespace {

constexpr int Size = 48;
// The faintest green a mark is drawn in, so that it stays visible on black.
constexpr int DimmestLevel = 60;
constexpr double RimShare = 0.35;

// 3 x 5 pixel marks standing in for characters; each row of a mark is three bits, high bit left.
constexpr std::uint8_t Marks[][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {6, 1, 2, 4, 3}, {2, 5, 7, 5, 5}, {7, 2, 2, 2, 2},
};

void Put16(std::vector<std::uint8_t>& out, unsigned value)
{
    out.push_back(value & 0xFF);
    out.push_back((value >> 8) & 0xFF);
}

void Put32(std::vector<std::uint8_t>& out, unsigned value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Palette index per pixel, top row first: 0 is black, index i is green at level i.
std::vector<std::uint8_t> DrawRain()
{
    std::vector<std::uint8_t> pixels(Size * Size, 0);
    // A fixed seed and the C standard's sample generator: the same icon on every run and
    // every compiler, which std::rand does not promise.
    std::uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7FFF;
    };
    for (int column = 0; column * 4 < Size; ++column) {
        // Each column: a trail of marks ending in a bright head at a random row.
        int head = Size / 3 + static_cast<int>(next() % Size);
        int length = 3 + static_cast<int>(next() % 6);
        for (int step = 0; step < length; ++step) {
            int top = head - step * 6;
            if (top + 5 <= 0)
                break;
            const std::uint8_t* mark = Marks[next() % 8];
            double fade = 1.0 - static_cast<double>(step) / length;
            for (int dy = 0; dy < 5; ++dy) {
                for (int dx = 0; dx < 3; ++dx) {
                    int x = column * 4 + dx;
                    int y = top + dy;
                    if (y < 0 || y >= Size || !(mark[dy] & (4 >> dx)))
                        continue;
                    double cx = (x + 0.5) / Size * 2.0 - 1.0;
                    double cy = (y + 0.5) / Size * 2.0 - 1.0;
                    double bulge = std::sqrt(std::max(0.0, 1.0 - cx * cx - cy * cy));
                    // From DimmestLevel up to 255; the sphere's rim keeps RimShare of the
                    // brightness its centre gets.
                    double brightness = fade * (RimShare + (1.0 - RimShare) * bulge);
                    int level = static_cast<int>(DimmestLevel + (255 - DimmestLevel) * brightness);
                    pixels[y * Size + x] = static_cast<std::uint8_t>(std::min(level, 255));
                }
            }
        }
    }
    return pixels;
}

std::vector<std::uint8_t> EncodeIcon(const std::vector<std::uint8_t>& pixels)
{
    constexpr unsigned HeaderSize = 40;
    constexpr unsigned PaletteSize = 256 * 4;
    constexpr unsigned ColourSize = Size * Size; // 48 bytes a row: already a multiple of 4
    constexpr unsigned MaskRow = (Size / 8 + 3) / 4 * 4;
    constexpr unsigned MaskSize = MaskRow * Size;
    constexpr unsigned ImageSize = HeaderSize + PaletteSize + ColourSize + MaskSize;

    std::vector<std::uint8_t> out;
    Put16(out, 0); // reserved
    Put16(out, 1); // an icon
    Put16(out, 1); // one image
    out.push_back(Size);
    out.push_back(Size);
    out.push_back(0); // 256 colours
    out.push_back(0);
    Put16(out, 1); // planes
    Put16(out, 8); // bits per pixel
    Put32(out, ImageSize);
    Put32(out, 6 + 16); // where the image starts: after the 6-byte header and one 16-byte entry

    Put32(out, HeaderSize);
    Put32(out, Size);
    Put32(out, Size * 2); // colour bitmap and mask, one above the other
    Put16(out, 1);
    Put16(out, 8);
    Put32(out, 0); // uncompressed
    Put32(out, ColourSize + MaskSize);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 256);
    Put32(out, 0);
    for (int level = 0; level < 256; ++level) {
        out.push_back(0);                                // blue
        out.push_back(static_cast<std::uint8_t>(level)); // green
        out.push_back(0);                                // red
        out.push_back(0);
    }
    for (int row = Size - 1; row >= 0; --row)
        out.insert(out.end(), pixels.begin() + row * Size, pixels.begin() + (row + 1) * Size);
    out.insert(out.end(), MaskSize, 0); // every pixel opaque
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_icon FILE.ico\n";
        return 1;
    }
    std::vector<std::uint8_t> icon = EncodeIcon(DrawRain());
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(icon.data()), static_cast<std::streamsize>(icon.size()));
    if (!out) {
        std::cerr << "make_icon: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
