// The sample depth images that ship beside the executable, drawn by code: a sphere, a ripple
// and a word in relief, each 256 x 256 gray levels.
#include "depth/SampleImages.h"
#include "depth/DepthMap.h"

#include "common/Utf8Path.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace sorvane {

namespace {

constexpr int Size = 256;
// The rain scales rows like columns, so on a screen wider than it is high only the upper part
// of a square map is seen (the top 56% on a 16:9 screen). The samples centre what matters there.
constexpr double CentreY = 76.0;
constexpr double Pi = 3.14159265358979323846;

using Gray = std::vector<std::uint8_t>;

std::uint8_t Level(double value) { return static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0) + 0.5); }

Gray Sphere()
{
    Gray gray(Size * Size);
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            double dx = (x - 127.5) / 74.0, dy = (y - CentreY) / 74.0;
            double r2 = dx * dx + dy * dy;
            gray[y * Size + x] = r2 < 1.0 ? Level(40.0 + 215.0 * std::sqrt(1.0 - r2)) : 0;
        }
    }
    return gray;
}

Gray Ripple()
{
    Gray gray(Size * Size);
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            double r = std::hypot(x - 127.5, y - CentreY);
            double wave = 0.5 + 0.5 * std::cos(r / 128.0 * 6.0 * 2.0 * Pi);
            gray[y * Size + x] = Level(255.0 * wave * std::exp(-r / 90.0));
        }
    }
    return gray;
}

// A 5 x 7 dot font for the letters of the word, one row a byte, high bit on the left.
struct Letter {
    char ch;
    std::array<std::uint8_t, 7> rows;
};
constexpr std::array<Letter, 7> Letters{{
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
}};

Gray Word()
{
    const std::string_view word = "SORVANE";
    constexpr int Dot = 5;         // pixels per font dot
    constexpr int Pitch = 6 * Dot; // a letter and its gap
    const int left = (Size - (int(word.size()) * Pitch - Dot)) / 2;
    const int top = int(CentreY) - 7 * Dot / 2;

    Gray flat(Size * Size, 0);
    for (std::size_t i = 0; i < word.size(); ++i) {
        auto letter =
            std::find_if(Letters.begin(), Letters.end(), [&](const Letter& l) { return l.ch == word[i]; });
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (letter->rows[row] & (0x10 >> col))
                    for (int y = 0; y < Dot; ++y)
                        for (int x = 0; x < Dot; ++x)
                            flat[(top + row * Dot + y) * Size + left + int(i) * Pitch + col * Dot + x] = 255;
    }

    // Round the edges with a small box blur so the letters rise out of the plane, and lift the
    // background a little so the rain around them still shows.
    Gray gray(Size * Size);
    constexpr int Radius = 2;
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            int sum = 0, n = 0;
            for (int dy = -Radius; dy <= Radius; ++dy)
                for (int dx = -Radius; dx <= Radius; ++dx) {
                    int sx = x + dx, sy = y + dy;
                    if (sx >= 0 && sx < Size && sy >= 0 && sy < Size) {
                        sum += flat[sy * Size + sx];
                        ++n;
                    }
                }
            // The rain shows a map mirrored left to right, so the word is stored mirrored to
            // read the right way round on screen.
            gray[y * Size + (Size - 1 - x)] = Level(30.0 + 160.0 * sum / (255.0 * n));
        }
    }
    return gray;
}

void PutLittleEndian(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

std::vector<std::uint8_t> EncodeGrayBmp(int width, int height, std::span<const std::uint8_t> gray)
{
    const std::size_t row_bytes = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    const std::size_t data_bytes = row_bytes * height;
    std::vector<std::uint8_t> bmp(54 + data_bytes, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    PutLittleEndian(bmp, 2, static_cast<std::uint32_t>(bmp.size()));
    PutLittleEndian(bmp, 10, 54);
    PutLittleEndian(bmp, 14, 40);
    PutLittleEndian(bmp, 18, static_cast<std::uint32_t>(width));
    PutLittleEndian(bmp, 22, static_cast<std::uint32_t>(height));
    bmp[26] = 1;
    bmp[28] = 24;
    PutLittleEndian(bmp, 34, static_cast<std::uint32_t>(data_bytes));
    PutLittleEndian(bmp, 38, 3780); // 96 dpi
    PutLittleEndian(bmp, 42, 3780);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bmp.data() + 54 + row_bytes * (height - 1 - y);
        for (int x = 0; x < width; ++x)
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = gray[static_cast<std::size_t>(y) * width + x];
    }
    return bmp;
}

std::vector<SampleImage> MakeSampleImages()
{
    return {
        {"sphere.bmp", EncodeGrayBmp(Size, Size, Sphere())},
        {"ripple.bmp", EncodeGrayBmp(Size, Size, Ripple())},
        {"word.bmp", EncodeGrayBmp(Size, Size, Word())},
    };
}

std::vector<std::string> WriteSampleImages(const std::string& folder)
{
    const std::filesystem::path base = PathFromUtf8(folder);
    std::error_code error;
    std::filesystem::create_directories(base, error);
    if (error)
        throw std::runtime_error("cannot create " + folder + ": " + error.message());
    std::vector<std::string> written;
    for (const auto& sample : MakeSampleImages()) {
        const std::filesystem::path file = base / sample.name;
        const std::string path = Utf8OfPath(file);
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(sample.bmp.data()),
                  static_cast<std::streamsize>(sample.bmp.size()));
        out.close();
        if (!out)
            throw std::runtime_error("cannot write " + path);
        written.push_back(path);
    }
    return written;
}

} // namespace sorvane
