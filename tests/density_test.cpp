// The display's density: the user's "-scale S" and the X11 desktop's Xft.dpi.
#include "app/Main.h"
#include "platform/x11/Density.h"

#include <gtest/gtest.h>

namespace sorvane {
namespace {

TEST(ReadScaleRequest, TakesANumberFromHalfToFourAndRefusesTheRest)
{
    struct Case {
        std::vector<std::string> arguments;
        std::optional<double> scale;
        bool usage_error;
    };
    const Case cases[] = {
        {{}, std::nullopt, false},
        {{"-root", "-images", "/srv"}, std::nullopt, false},
        {{"-scale", "2"}, 2.0, false},
        {{"--scale", "1.5"}, 1.5, false},
        {{"-scale", "0.5"}, 0.5, false},
        {{"-scale", "4"}, 4.0, false},
        {{"-scale", "3", "-scale", "1"}, 1.0, false},
        {{"-scale", "0"}, std::nullopt, true},
        {{"-scale", "-1"}, std::nullopt, true},
        {{"-scale", "abc"}, std::nullopt, true},
        {{"-scale", "9"}, std::nullopt, true},
        {{"-scale", "0.49"}, std::nullopt, true},
        {{"-scale", "4.01"}, std::nullopt, true},
        {{"-scale", "2x"}, std::nullopt, true},
        {{"-scale", ""}, std::nullopt, true},
        {{"-scale", "nan"}, std::nullopt, true},
        {{"-scale", "inf"}, std::nullopt, true},
        {{"-scale"}, std::nullopt, true},
        {{"-scale", "2", "-scale"}, std::nullopt, true},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& argument : c.arguments)
            line += "[" + argument + "] ";
        const ScaleRequest request = ReadScaleRequest(c.arguments);
        EXPECT_EQ(request.scale, c.scale) << line;
        EXPECT_EQ(!request.error.empty(), c.usage_error) << line << request.error;
    }
    // The message names the option and what it takes.
    EXPECT_EQ(ReadScaleRequest({"-scale", "abc"}).error,
              "\"abc\" is not a scale: -scale takes a number from 0.5 to 4 (the display's density over 96 "
              "dpi), as in -scale 2");
}

TEST(ScaleFromXResources, ReadsXftDpiAsTheDesktopsPublishIt)
{
    struct Case {
        const char* resources;
        std::optional<double> scale;
    };
    const Case cases[] = {
        {"", std::nullopt},
        {"Xft.antialias:\t1\nXft.hinting:\t1\n", std::nullopt},
        {"Xft.dpi:\t192\n", 2.0},
        {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hintstyle:\thintslight\n", 1.5},
        {"Xft.dpi: 96", 1.0},
        {"Xft.dpi:\t120.5\n", 120.5 / 96},
        {"*.dpi:\t192\nXft.dpis:\t192\n", std::nullopt},
        {"Xft.dpi:\t0\n", std::nullopt},
        {"Xft.dpi:\t-96\n", std::nullopt},
        {"Xft.dpi:\tlarge\n", std::nullopt},
        {"Xft.dpi:\t24\n", 0.5},   // kept within what the saver draws at
        {"Xft.dpi:\t9600\n", 4.0}, //
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaleFromXResources(c.resources), c.scale) << c.resources;
}

} // namespace
} // namespace sorvane
