// The picture-to-depth conversion: plain arithmetic on RGBA that a platform decoder made.
#include "depth/PictureDepth.h"
#include "depth/BmpLoader.h"
#include "depth/SampleImages.h"

#include <algorithm>
#include <cmath>

namespace sorvane {

namespace {

struct Tap {
    int source = 0;
    double weight = 0.0;
};

// For each of size outputs, the source samples (of samples in all) it is made of, the outputs
// covering [begin, begin + extent): area averaging when shrinking, bilinear when growing.
std::vector<std::vector<Tap>> ResampleTaps(int samples, double begin, double extent, int size)
{
    std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(size));
    const double scale = extent / size;
    for (int i = 0; i < size; ++i) {
        auto& out = taps[static_cast<std::size_t>(i)];
        if (scale >= 1.0) {
            // Every source sample that the output's interval covers, by how much it covers it.
            const double from = begin + i * scale, to = begin + (i + 1) * scale;
            const int first = std::max(0, static_cast<int>(std::floor(from)));
            const int last = std::min(samples, static_cast<int>(std::ceil(to)));
            for (int j = first; j < last; ++j) {
                const double overlap = std::min(to, j + 1.0) - std::max(from, double(j));
                if (overlap > 0.0)
                    out.push_back({j, overlap / scale});
            }
        } else {
            const double low = std::max(0.0, begin), high = std::min(samples - 1.0, begin + extent - 1.0);
            const double u = std::clamp(begin + (i + 0.5) * scale - 0.5, low, std::max(low, high));
            const int j0 = static_cast<int>(std::floor(u));
            const int j1 = std::min(j0 + 1, samples - 1);
            const double t = u - j0;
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

// A source of width x height samples resampled into its placement in a size x size map, 0 around
// it. fill_row(y, first, count, out) writes count samples of the source's row y from column first.
template <class FillRow>
std::vector<std::uint8_t> ResampleIntoMap(int width, int height, int size, const MapPlacement& placement,
                                          FillRow fill_row)
{
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * size, 0);
    const int out_width = placement.out_width, out_height = placement.out_height;
    if (out_width < 1 || out_height < 1)
        return out;
    const auto columns = ResampleTaps(width, placement.left, placement.across, out_width);
    const auto rows = ResampleTaps(height, placement.top, placement.down, out_height);
    int first_column = width, last_column = 0, first_row = height, last_row = 0;
    for (const auto& taps : columns)
        for (const Tap& tap : taps)
            first_column = std::min(first_column, tap.source),
            last_column = std::max(last_column, tap.source);
    for (const auto& taps : rows)
        for (const Tap& tap : taps)
            first_row = std::min(first_row, tap.source), last_row = std::max(last_row, tap.source);
    if (first_column > last_column || first_row > last_row)
        return out;

    // Rows first (only the ones used), then columns.
    const int used = last_column - first_column + 1;
    std::vector<float> row(static_cast<std::size_t>(used));
    std::vector<double> across(static_cast<std::size_t>(last_row - first_row + 1) * out_width);
    for (int y = first_row; y <= last_row; ++y) {
        fill_row(y, first_column, used, row.data());
        for (int i = 0; i < out_width; ++i) {
            double sum = 0.0;
            for (const Tap& tap : columns[static_cast<std::size_t>(i)])
                sum += row[static_cast<std::size_t>(tap.source - first_column)] * tap.weight;
            across[static_cast<std::size_t>(y - first_row) * out_width + i] = sum;
        }
    }
    for (int r = 0; r < out_height; ++r) {
        std::uint8_t* line =
            &out[static_cast<std::size_t>(placement.out_top + r) * size + placement.out_left];
        for (int i = 0; i < out_width; ++i) {
            double sum = 0.0;
            for (const Tap& tap : rows[static_cast<std::size_t>(r)])
                sum += across[static_cast<std::size_t>(tap.source - first_row) * out_width + i] * tap.weight;
            line[i] = static_cast<std::uint8_t>(std::floor(std::clamp(sum, 0.0, 255.0) + 0.5));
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

int PictureFit::ShownRows(int side) const
{
    if (screen_width <= 0 || screen_height <= 0 || screen_height >= screen_width)
        return side;
    const long rows = std::lround(static_cast<double>(side) * screen_height / screen_width);
    return static_cast<int>(std::clamp<long>(rows, 1, side));
}

MapPlacement PlaceInMap(int width, int height, int size, PictureFit fit)
{
    MapPlacement placement;
    if (fit.screen_width <= 0 || fit.screen_height <= 0) {
        const int side = std::min(width, height);
        placement.left = (width - side) / 2;
        placement.top = (height - side) / 2;
        placement.across = placement.down = side;
        placement.out_width = placement.out_height = size;
        return placement;
    }
    const int shown = fit.ShownRows(size);
    const double scale = std::min(static_cast<double>(size) / width, static_cast<double>(shown) / height);
    placement.across = width;
    placement.down = height;
    placement.out_width = static_cast<int>(std::clamp<long>(std::lround(width * scale), 1, size));
    placement.out_height = static_cast<int>(std::clamp<long>(std::lround(height * scale), 1, shown));
    placement.out_left = (size - placement.out_width) / 2;
    placement.out_top = (shown - placement.out_height) / 2;
    return placement;
}

std::vector<std::uint8_t> SquareResample(std::span<const float> gray, int width, int height, int size)
{
    return ResampleIntoMap(width, height, size, PlaceInMap(width, height, size, {}),
                           [&](int y, int first, int count, float* out) {
                               const float* row = &gray[static_cast<std::size_t>(y) * width + first];
                               std::copy(row, row + count, out);
                           });
}

std::vector<std::uint8_t> PlacedGray(const RgbaPicture& picture, int size, const MapPlacement& placement,
                                     const std::array<std::uint8_t, 256>* levels)
{
    const int width = picture.width;
    return ResampleIntoMap(
        width, picture.height, size, placement, [&](int y, int first, int count, float* out) {
            const std::uint8_t* pixel = &picture.rgba[(static_cast<std::size_t>(y) * width + first) * 4];
            for (int x = 0; x < count; ++x, pixel += 4) {
                const float gray = Luminance(pixel);
                out[x] = levels ? (*levels)[static_cast<std::size_t>(std::clamp(std::lround(gray), 0L, 255L))]
                                : gray;
            }
        });
}

std::vector<std::uint8_t> SquareGray(const RgbaPicture& picture, int size)
{
    return PlacedGray(picture, size, PlaceInMap(picture.width, picture.height, size, {}));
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
