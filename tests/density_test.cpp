// The display's density: the one rounding rule from logical to physical pixels and font sizes, the
// user's "-scale S" and the X11 desktop's Xft.dpi.
#include "app/Options.h"
#include "common/Density.h"
#include "platform/x11/XftDensity.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace sorvane {
namespace {

// Worked out by hand: the nearest whole pixel, halves away from zero, at the densities laptops and
// desktops use. Exact scales (1, 2) cannot tell a rounding fault from the right answer; these can.
TEST(Density, LogicalToPhysicalAndBackRoundToTheNearestWithHalvesAwayFromZero)
{
    struct Case {
        double scale;
        int value;
        int physical; // Physical(value)
        int logical;  // Logical(value)
    };
    const Case cases[] = {
        {1.0, 1920, 1920, 1920},  {1.0, -7, -7, -7},        {2.0, 3, 6, 2},         {2.0, 5, 10, 3},
        {2.0, -3, -6, -2},        {2.0, 1920, 3840, 960},   {0.5, 1001, 501, 2002}, {0.5, 3, 2, 6},
        {0.5, -3, -2, -6},        {1.25, 2, 3, 2},          {1.25, 3, 4, 2},        {1.25, 5, 6, 4},
        {1.25, 1920, 2400, 1536}, {1.25, 2400, 3000, 1920}, {1.25, -2, -3, -2},     {1.5, 7, 11, 5},
        {1.5, 1080, 1620, 720},   {1.5, 1621, 2432, 1081},  {1.5, -3, -5, -2},      {1.5, 1, 2, 1},
        {1.75, 2, 4, 1},          {1.75, 4, 7, 2},          {1.75, 7, 12, 4},       {1.75, 1097, 1920, 627},
        {1.75, 1890, 3308, 1080}, {1.75, -2, -4, -1},
    };
    for (const Case& c : cases) {
        const Density density(c.scale);
        EXPECT_EQ(density.Physical(c.value), c.physical) << c.value << " at " << c.scale;
        EXPECT_EQ(density.Logical(c.value), c.logical) << c.value << " at " << c.scale;
    }
    // The rain's positions run far off screen for bright pixels of wide images; they stay ints.
    EXPECT_EQ(Density(4.0).Physical(1 << 30), INT_MAX);
    EXPECT_EQ(Density(4.0).Physical(-(1 << 30)), INT_MIN);
    // Measures that are not whole: the message's longest line, a layout's share of a screen.
    EXPECT_EQ(Density(1.25).Physical(900.0), 1125);
    EXPECT_EQ(Density(1.75).Physical(10.5), 18);
    EXPECT_EQ(Density(1.5).Physical(Rect{3, -3, 7, 1080}), (Rect{5, -5, 11, 1620}));
}

TEST(Density, FontSizesComeToTheNearestPixelAtEveryScale)
{
    struct Case {
        double scale;
        double points;
        int size_26_6;    // FontSize26_6: 64ths of a point at 96 dpi, the scale multiplied in
        int pixel_height; // FontPixelHeight: the em in pixels, points x dpi / 72
    };
    const Case cases[] = {
        {1.0, 4.015625, 257, 5},  {1.0, 6.75, 432, 9},     {1.0, 8.0, 512, 11},      {0.5, 4.015625, 129, 3},
        {0.5, 6.75, 216, 5},      {0.5, 8.0, 256, 5},      {1.25, 4.015625, 321, 7}, {1.25, 6.75, 540, 11},
        {1.25, 8.0, 640, 13},     {1.5, 4.015625, 386, 8}, {1.5, 6.75, 648, 14},     {1.5, 8.0, 768, 16},
        {1.75, 4.015625, 450, 9}, {1.75, 6.75, 756, 16},   {1.75, 8.0, 896, 19},     {2.0, 4.015625, 514, 11},
        {2.0, 6.75, 864, 18},     {2.0, 8.0, 1024, 21},
    };
    for (const Case& c : cases) {
        const Density density(c.scale);
        EXPECT_EQ(density.FontSize26_6(c.points), c.size_26_6) << c.points << " points at " << c.scale;
        EXPECT_EQ(density.FontPixelHeight(c.points), c.pixel_height) << c.points << " points at " << c.scale;
    }
}

TEST(Density, TakesOnlyUsableScalesAndHoldsDesktopsWithinTheDrawableRange)
{
    EXPECT_EQ(Density().Scale(), 1.0);
    EXPECT_EQ(Density(0.0).Scale(), 1.0);
    EXPECT_EQ(Density(-2.0).Scale(), 1.0);
    EXPECT_EQ(Density(std::nan("")).Scale(), 1.0);
    EXPECT_EQ(Density(INFINITY).Scale(), 1.0);
    EXPECT_EQ(Density::OfDpi(144).Scale(), 1.5);
    EXPECT_EQ(Density::OfDpi(120).Scale(), 1.25);
    EXPECT_EQ(Density::OfDpi(24).Scale(), SmallestScale);
    EXPECT_EQ(Density::OfDpi(9600).Scale(), LargestScale);
    EXPECT_EQ(Density(1.5).Dpi(), 144.0);
    EXPECT_EQ(ScaleRangeText(), "a number from 0.5 to 4");
}

TEST(ScaleOption, TakesANumberFromHalfToFourAndRefusesTheRest)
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
        for (Platform platform : {Platform::Linux, Platform::Windows}) {
            const Options options = ReadOptions(c.arguments, platform);
            EXPECT_EQ(options.scale, c.scale) << line;
            EXPECT_EQ(!options.error.empty(), c.usage_error) << line << options.error;
        }
    }
    // The message names the option as written, and what it takes.
    EXPECT_EQ(ReadOptions({"-scale", "abc"}, Platform::Linux).error,
              "\"abc\" is not a scale: -scale takes a number from 0.5 to 4 (the display's density over 96 "
              "dpi), as in -scale 2");
    EXPECT_EQ(ReadOptions({"/Scale"}, Platform::Windows).error,
              "/Scale takes a number from 0.5 to 4 (the display's density over 96 dpi), as in /Scale 2");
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
        // Like Xlib's own lookup, the last line for the name counts, readable or not.
        {"Xft.dpi:\t192\nXft.dpi:\tlarge\n", std::nullopt},
        {"Xft.dpi:\tlarge\nXft.dpi:\t144\n", 1.5},
        {"Xft.dpi:\t144\nXft.dpi:\t192\n", 2.0},
        {"Xft.dpi:\t24\n", 0.5},   // kept within what the saver draws at
        {"Xft.dpi:\t9600\n", 4.0}, //
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaleFromXResources(c.resources), c.scale) << c.resources;
}

} // namespace
} // namespace sorvane
