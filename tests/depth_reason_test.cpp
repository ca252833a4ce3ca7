// The depth loader's refusals of real pictures of other kinds, as the encoders that make them write
// them (gdk-pixbuf's savers, and the tests' GIF and 8-bit gray BMP): each says what the file is and
// how to show it.
#include "PictureFiles.h"

#include "common/Ending.h"
#include "depth/BmpLoader.h"
#include "depth/DepthMap.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

namespace sorvane {
namespace {

using testing::Bytes;
using testing::PatternPicture;

TEST(LoadDepthMap, NamesTheKindOfARealPictureAndHowToShowIt)
{
    const RgbaPicture picture = PatternPicture(64, 48);
    const std::string hint = "; to show pictures of any kind, run the saver with -pictures";
    const std::pair<Bytes, std::string> cases[] = {
        {testing::EncodePicture(picture, "png"), "it is a PNG picture, not a 24-bit BMP depth image" + hint},
        {testing::EncodePicture(picture, "jpeg"),
         "it is a JPEG picture, not a 24-bit BMP depth image" + hint},
        {testing::EncodePicture(picture, "tiff"),
         "it is a TIFF picture, not a 24-bit BMP depth image" + hint},
        {testing::EncodeGif({picture}), "it is a GIF picture, not a 24-bit BMP depth image" + hint},
        {testing::EncodeGray8Bmp(picture), "it is an 8-bit BMP, and a depth image is a 24-bit BMP (the 4096 "
                                           "bytes after the header are not a whole "
                                           "number of 3-byte pixels)" +
                                               hint},
    };
    for (const auto& [bytes, reason] : cases) {
        try {
            LoadDepthMapFromMemory(bytes, "photo");
            ADD_FAILURE() << reason << ": loaded";
        } catch (const RunTimeError& error) {
            EXPECT_EQ(std::string(error.what()), "cannot load image photo: " + reason);
        }
    }
}

} // namespace
} // namespace sorvane
