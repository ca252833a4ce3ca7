// A rain on a recording window, with a folder whose one image is the map a test hands it.
#pragma once

#include "Fakes.h"
#include "TempFolder.h"

#include "rain/Rain.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace sorvane::testing {

// A BMP that the loader reads back as exactly map.Pixels: one gray group per level, stored
// last level first, as the loader takes them.
inline std::vector<std::uint8_t> BmpHolding(const DepthMap& map)
{
    std::vector<std::uint8_t> bytes(54, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    bytes[18] = std::uint8_t(map.Width & 0xFF);
    bytes[19] = std::uint8_t(map.Width >> 8);
    bytes[22] = std::uint8_t(map.Height & 0xFF);
    bytes[23] = std::uint8_t(map.Height >> 8);
    for (auto level = map.Pixels.rbegin(); level != map.Pixels.rend(); ++level)
        bytes.insert(bytes.end(), 3, *level);
    return bytes;
}

struct RainFixture {
    RainFixture(int window_width, int window_height) : form(window_width, window_height)
    {
        rain.ImageFolder = folder.String();
    }

    // Makes the map the folder's only image and begins an image cycle with it, so that the map
    // and its scales are what the rain itself makes of them.
    void UseMap(const DepthMap& map)
    {
        folder.Write("map.bmp", BmpHolding(map));
        services.entries = {{"map.bmp", true}};
        BeginImageCycle(rain);
        ASSERT_EQ(rain.map.Pixels, map.Pixels);
    }

    TempFolder folder{"sorvane-rain"};
    RecordingForm form;
    FakeServices services;
    Random random{1};
    Rain rain{form, services, random, ""};
};

} // namespace sorvane::testing
