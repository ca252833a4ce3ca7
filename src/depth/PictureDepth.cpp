// The picture-to-depth conversion: plain arithmetic on RGBA that a platform decoder made.
#include "depth/PictureDepth.h"

#include <algorithm>
#include <cmath>

namespace sorvane {

namespace {

struct Tap {
    int source = 0;
    double weight = 0.0;
};

// For each of size outputs, the source samples (of side) it is made of.
std::vector<std::vector<Tap>> ResampleTaps(int side, int size)
{
    std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(size));
    const double scale = static_cast<double>(side) / size;
    for (int i = 0; i < size; ++i) {
        auto& out = taps[static_cast<std::size_t>(i)];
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

float Luminance(const std::uint8_t* rgba)
{
    double luminance = 0.299 * rgba[0] + 0.587 * rgba[1] + 0.114 * rgba[2];
    return static_cast<float>(luminance * rgba[3] / 255.0);
}

// The centred square of a width x height picture resampled to size x size; fill_row(y, out)
// writes the side gray levels of the square's row y (the picture's row top + y, from column left).
template <class FillRow>
std::vector<std::uint8_t> ResampleSquare(int width, int height, int size, FillRow fill_row)
{
    const int side = std::min(width, height);
    const auto taps = ResampleTaps(side, size);

    // Rows first (only the cropped ones), then columns.
    std::vector<float> row(static_cast<std::size_t>(side));
    std::vector<double> across(static_cast<std::size_t>(side) * size);
    for (int y = 0; y < side; ++y) {
        fill_row(y, row.data());
        for (int i = 0; i < size; ++i) {
            double sum = 0.0;
            for (const Tap& tap : taps[static_cast<std::size_t>(i)])
                sum += row[static_cast<std::size_t>(tap.source)] * tap.weight;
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

} // namespace

std::vector<float> LuminanceOf(std::span<const std::uint8_t> rgba, int width, int height)
{
    std::vector<float> gray(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < gray.size(); ++i)
        gray[i] = Luminance(&rgba[i * 4]);
    return gray;
}

std::vector<std::uint8_t> SquareResample(std::span<const float> gray, int width, int height, int size)
{
    const int side = std::min(width, height);
    const int left = (width - side) / 2;
    const int top = (height - side) / 2;
    return ResampleSquare(width, height, size, [&](int y, float* out) {
        const float* row = &gray[static_cast<std::size_t>(top + y) * width + left];
        std::copy(row, row + side, out);
    });
}

std::vector<std::uint8_t> SquareGray(const RgbaPicture& picture, int size)
{
    const int width = picture.width, height = picture.height;
    const int side = std::min(width, height);
    const int left = (width - side) / 2;
    const int top = (height - side) / 2;
    return ResampleSquare(width, height, size, [&](int y, float* out) {
        const std::uint8_t* pixel = &picture.rgba[(static_cast<std::size_t>(top + y) * width + left) * 4];
        for (int x = 0; x < side; ++x, pixel += 4)
            out[x] = Luminance(pixel);
    });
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

std::vector<std::uint8_t> DepthBmpOfGray(std::span<const std::uint8_t> gray, int size)
{
    return EncodeGrayBmp(size, size, MirrorRows(gray, size, size));
}

DepthMap DepthMapFromPicture(const RgbaPicture& picture, int size)
{
    std::vector<std::uint8_t> gray = SquareGray(picture, size);
    if (size % 4 != 0)
        return LoadDepthMapFromMemory(DepthBmpOfGray(gray, size), "picture");
    // The loader reads a BMP backwards, bottom row first: the mirror that convert stores and the
    // loader's own cancel out, and the rows come out top first.
    DepthMap map;
    map.Width = size;
    map.Height = size;
    map.Pixels = std::move(gray);
    return map;
}

} // namespace sorvane
