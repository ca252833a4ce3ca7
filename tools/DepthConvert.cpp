// Picture to depth image: stb_image reads the picture, the rest is plain arithmetic.
#include "tools/DepthConvert.h"

#include "depth/DepthMap.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace sorvane::tool {

namespace {

// Turns a picture file into a square gray BMP by stages: ConvertToDepthBmp loads RGBA pixels,
// LuminanceOf reduces each to one real level, SquareResample crops and scales, and MirrorRows
// reverses the rows before encoding. ResampleTaps lists, for each output position, the source
// samples it draws on and their weights; since the crop is square, one such list serves both the
// row pass and the column pass. Levels stay real until the column pass ends, so they are rounded
// to whole levels once. No state is kept between calls.
struct Tap {
    int source = 0;
    double weight = 0.0;
};

// For each of size outputs, the source samples (of side) it is made of.
std::vector<std::vector<Tap>> ResampleTaps(int side, int size)
{
    // The weights of one output add up to 1, within floating-point error, so a flat area keeps its
    // level. Both side and size must be at least 1.
    std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(size));
    const double scale = static_cast<double>(side) / size;
    for (int i = 0; i < size; ++i) {
        auto& out = taps[static_cast<std::size_t>(i)];
        // Side 3 to size 2 gives scale 1.5: output 0 covers 0 to 1.5 and takes sample 0 by 2/3 and
        // sample 1 by 1/3. Equal sizes come here too, each output then being one sample of weight
        // 1.
        if (size <= side) {
            // Every source sample that the output's interval covers, by how much it covers it.
            double begin = i * scale, end = (i + 1) * scale;
            int first = static_cast<int>(std::floor(begin));
            int last = std::min(side, static_cast<int>(std::ceil(end)));
            for (int j = first; j < last; ++j) {
                double overlap = std::min(end, j + 1.0) - std::max(begin, double(j));
                if (overlap > 0.0)
                    out.push_back({j, overlap / scale});
            }
        } else {
            // Lines up sample centres, then clamps so that outputs at the edges repeat the edge
            // sample. Side 2 to size 4 gives u = 0, 0.25, 0.75 and 1: output 1 is 0.75 of sample 0
            // and 0.25 of sample 1.
            double u = std::clamp((i + 0.5) * scale - 0.5, 0.0, side - 1.0);
            int j0 = static_cast<int>(std::floor(u));
            int j1 = std::min(j0 + 1, side - 1);
            double t = u - j0;
            out.push_back({j0, 1.0 - t});
            if (t > 0.0)
                out.push_back({j1, t});
        }
    }
    return taps;
}

} // namespace

std::vector<float> LuminanceOf(std::span<const std::uint8_t> rgba, int width, int height)
{
    std::vector<float> gray(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < gray.size(); ++i) {
        const std::uint8_t* p = &rgba[i * 4];
        double luminance = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
        gray[i] = static_cast<float>(luminance * p[3] / 255.0);
    }
    return gray;
}

std::vector<std::uint8_t> SquareResample(std::span<const float> gray, int width, int height, int size)
{
    // A 7 x 4 picture keeps columns 1 to 4: left is 3 / 2 = 1, and the odd column is lost on the
    // right.
    const int side = std::min(width, height);
    const int left = (width - side) / 2;
    const int top = (height - side) / 2;
    const auto taps = ResampleTaps(side, size);

    // Rows first (only the cropped ones), then columns.
    std::vector<double> across(static_cast<std::size_t>(side) * size);
    for (int y = 0; y < side; ++y) {
        const float* row = &gray[static_cast<std::size_t>(top + y) * width + left];
        for (int i = 0; i < size; ++i) {
            double sum = 0.0;
            for (const Tap& tap : taps[static_cast<std::size_t>(i)])
                sum += row[tap.source] * tap.weight;
            across[static_cast<std::size_t>(y) * size + i] = sum;
        }
    }
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * size);
    for (int r = 0; r < size; ++r) {
        for (int i = 0; i < size; ++i) {
            double sum = 0.0;
            for (const Tap& tap : taps[static_cast<std::size_t>(r)])
                sum += across[static_cast<std::size_t>(tap.source) * size + i] * tap.weight;
            out[static_cast<std::size_t>(r) * size + i] =
                static_cast<std::uint8_t>(std::floor(std::clamp(sum, 0.0, 255.0) + 0.5));
        }
    }
    return out;
}

std::vector<std::uint8_t> MirrorRows(std::span<const std::uint8_t> gray, int width, int height)
{
    std::vector<std::uint8_t> out(gray.begin(), gray.end());
    for (int y = 0; y < height; ++y) {
        auto row = out.begin() + static_cast<std::ptrdiff_t>(y) * width;
        std::reverse(row, row + width);
    }
    return out;
}

std::vector<std::uint8_t> ConvertToDepthBmp(const std::string& path, int size, bool invert)
{
    // With an error_code the check answers false where it would otherwise throw, so a folder or an
    // unreachable path gets the message below.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw std::runtime_error("cannot read " + path + ": no such file");
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load(path.c_str(), &width, &height, &channels, 4),
                                                     stbi_image_free);
    if (!pixels)
        throw std::runtime_error("cannot read " + path + " as a PNG, JPEG, BMP or PGM picture (" +
                                 stbi_failure_reason() + ")");

    auto rgba = std::span<const std::uint8_t>(pixels.get(), static_cast<std::size_t>(width) * height * 4);
    auto gray = SquareResample(LuminanceOf(rgba, width, height), width, height, size);
    if (invert)
        for (auto& level : gray)
            level = static_cast<std::uint8_t>(255 - level);
    return EncodeGrayBmp(size, size, MirrorRows(gray, size, size));
}

} // namespace sorvane::tool
