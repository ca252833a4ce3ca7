// The loader reads files in pieces; it must give exactly what the in-memory loader gives, maps
// and refusals alike, whatever the size relative to its pieces.
#include "TempFolder.h"

#include "common/Ending.h"
#include "depth/BmpLoader.h"
#include "depth/DepthMap.h"
#include "depth/SampleImages.h"

#include <gtest/gtest.h>

#include <string>

namespace sorvane {
namespace {

class LoaderFileTest : public ::testing::Test {
  protected:
    testing::TempFolder folder{"sorvane-loader-file"};

    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        return folder.Write(name, bytes);
    }
};

std::vector<std::uint8_t> Gray(int width, int height)
{
    std::vector<std::uint8_t> gray(std::size_t(width) * height);
    for (std::size_t i = 0; i < gray.size(); ++i)
        gray[i] = std::uint8_t(i * 7 + i / 13);
    return gray;
}

TEST_F(LoaderFileTest, FileAndMemoryGiveTheSameMap)
{
    // Sizes around the loader's piece of 65,536 pixels, odd widths with row padding included (row
    // padding must keep the data a whole number of 3-byte groups, or the image is refused).
    const std::pair<int, int> sizes[] = {{1, 3}, {3, 5}, {256, 256}, {255, 257}, {300, 219}, {1021, 300}};
    for (auto [width, height] : sizes) {
        auto bmp = EncodeGrayBmp(width, height, Gray(width, height));
        DepthMap from_file = LoadDepthMap(Write("image.bmp", bmp));
        DepthMap from_memory = LoadDepthMapFromMemory(bmp, "image.bmp");
        EXPECT_EQ(from_file.Width, from_memory.Width);
        EXPECT_EQ(from_file.Height, from_memory.Height);
        EXPECT_EQ(from_file.Pixels, from_memory.Pixels) << width << " x " << height;
    }
}

TEST_F(LoaderFileTest, FileAndMemoryRefuseWithTheSameReason)
{
    auto square = EncodeGrayBmp(4, 4, Gray(4, 4));
    std::vector<std::uint8_t> cut(square.begin(), square.end() - 3);
    auto odd = square;
    odd.push_back(1);
    std::vector<std::uint8_t> header_only(square.begin(), square.begin() + 54);
    const std::vector<std::uint8_t> cases[] = {{}, std::vector<std::uint8_t>(53, 0), header_only, cut, odd};
    for (const auto& bytes : cases) {
        std::string path = Write("bad.bmp", bytes);
        std::string from_memory, from_file;
        try {
            LoadDepthMapFromMemory(bytes, path);
        } catch (const RunTimeError& error) {
            from_memory = error.what();
        }
        try {
            LoadDepthMap(path);
        } catch (const RunTimeError& error) {
            from_file = error.what();
        }
        EXPECT_FALSE(from_memory.empty()) << bytes.size() << " bytes loaded";
        EXPECT_EQ(from_file, from_memory);
    }
}

} // namespace
} // namespace sorvane
