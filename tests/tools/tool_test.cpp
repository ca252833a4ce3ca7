// sorvane-tool run as a separate process on files the tests make themselves: sample round trip,
// dump's refusals, and the headless render's determinism and stamp trace checked against the stamp
// rules, with pictures too; the trace writer's closing. Conversion is in convert_test.cpp.
#include "depth/DepthMap.h"
#include "depth/SampleImages.h"
#include "tests/DepthPhotoFiles.h"
#include "tests/PictureFiles.h"
#include "tests/TempFolder.h"
#include "tests/tools/ToolRun.h"
#include "tools/TraceWriter.h"

#include <gtest/gtest.h>
// Only to read back what the tool wrote, with a reader of its own.
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace sorvane::tool_testing;

TEST_F(ToolTest, MakeWritesTheSamplesAndDumpReadsThemInRainOrder)
{
    ASSERT_EQ(Tool({"make", Path("images")}).exit_code, 0);
    for (const auto& sample : sorvane::MakeSampleImages()) {
        SCOPED_TRACE(sample.name);
        fs::path file = dir / "images" / sample.name;
        ASSERT_EQ(ReadBytes(file), sample.bmp);

        Outcome dump = Tool({"dump", file.string(), Path("out.pgm")});
        ASSERT_EQ(dump.exit_code, 0) << dump.err;
        EXPECT_EQ(dump.out, "256 x 256, 65536 levels\n");
        Pgm pgm = ReadPgm(dir / "out.pgm");
        ASSERT_EQ(pgm.width, 256);
        ASSERT_EQ(pgm.height, 256);
        // Row r of the rain is file row 255 - r (stored bottom first), read from its right end.
        for (int r = 0; r < 256; ++r) {
            for (int c = 0; c < 256; ++c) {
                const std::uint8_t* bgr = &sample.bmp[54 + ((255 - r) * 256 + (255 - c)) * 3];
                ASSERT_EQ(pgm.levels[r * 256 + c], (bgr[0] + bgr[1] + bgr[2]) / 3) << r << "," << c;
            }
        }
    }
}

TEST_F(ToolTest, DumpRefusesWhatTheLoaderRefusesWithItsMessage)
{
    Bytes zero_width = sorvane::EncodeGrayBmp(4, 4, Bytes(16, 100));
    zero_width[18] = zero_width[19] = 0;
    const struct {
        const char* name;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"short.bmp", Bytes(10, 0), "too short for the 54-byte BMP header"},
        {"narrow.bmp", zero_width, "the width is 0"},
    };
    for (const auto& test : cases) {
        WriteBytes(dir / test.name, test.bytes);
        Outcome outcome = Tool({"dump", Path(test.name), Path("out.pgm")});
        EXPECT_EQ(outcome.exit_code, 1);
        EXPECT_EQ(outcome.out, "");
        std::string loader_message = "cannot load image " + Path(test.name) + ": ";
        EXPECT_NE(outcome.err.find(loader_message), std::string::npos) << outcome.err;
        EXPECT_NE(outcome.err.find(test.reason), std::string::npos) << outcome.err;
    }
}

std::vector<std::vector<std::string>> SplitLines(const std::string& text)
{
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        lines.emplace_back();
        for (std::string field; fields >> field;)
            lines.back().push_back(field);
    }
    return lines;
}

std::string SixDecimals(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", double(value));
    return text;
}

TEST_F(ToolTest, RenderIsRepeatableAndItsTraceFollowsTheStampRules)
{
    ASSERT_EQ(Tool({"make", Path("images")}).exit_code, 0);
    constexpr int WindowWidth = 160, WindowHeight = 120;
    // No image cycle lasts more than 999 frames, so this run has a flash and a second load.
    auto render = [&](const std::string& name) {
        return Tool({"render", "--images", Path("images"), "--size", "160x120", "--frames", "1000", "--clock",
                     "12:00:27", "--out", Path(name + ".png"), "--trace", Path(name + ".txt")});
    };
    Outcome first = render("a");
    ASSERT_EQ(first.exit_code, 0) << first.err;
    ASSERT_EQ(render("b").exit_code, 0);
    Bytes png = ReadBytes(dir / "a.png");
    std::string trace = ReadText(dir / "a.txt");
    EXPECT_EQ(png, ReadBytes(dir / "b.png"));
    EXPECT_EQ(trace, ReadText(dir / "b.txt"));

    int width = 0, height = 0, channels = 0;
    stbi_uc* rgb = stbi_load_from_memory(png.data(), int(png.size()), &width, &height, &channels, 0);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(width, WindowWidth);
    EXPECT_EQ(height, WindowHeight);
    EXPECT_EQ(channels, 3);
    int green_pixels = 0;
    for (int i = 0; i < width * height; ++i)
        green_pixels += rgb[i * 3 + 1] > rgb[i * 3] + 20 && rgb[i * 3 + 1] > rgb[i * 3 + 2] + 20;
    stbi_image_free(rgb);
    EXPECT_GT(green_pixels, 0);

    // The gray levels under each stamp, from the tool's own dump of the image in use.
    std::map<std::string, Pgm> maps;
    const Pgm* map = nullptr;
    long frame = 0;
    int loads = 0, flashes = 0, glyphs = 0, erasers = 0;
    bool load_due = true; // a load comes first and after every flash
    double twips_per_column = 0.0;
    auto depth_of = [](int gray) { return gray > 0 ? float(gray) / 9.0f : 0.0f; };
    auto points_of = [](int gray) { return SixDecimals((float(gray) + 1.0f) / 64.0f + 4.0f); };
    for (const auto& line : SplitLines(trace)) {
        ASSERT_FALSE(line.empty());
        const std::string& kind = line[0];
        if (kind == "image") {
            ASSERT_EQ(line.size(), 4u);
            ASSERT_TRUE(load_due);
            load_due = false;
            ++loads;
            if (!maps.count(line[1])) {
                ASSERT_EQ(Tool({"dump", Path("images/" + line[1]), Path("map.pgm")}).exit_code, 0);
                maps[line[1]] = ReadPgm(dir / "map.pgm");
            }
            map = &maps[line[1]];
            twips_per_column = WindowWidth * 15.0 / map->width;
            EXPECT_EQ(line[2], std::to_string(map->width));
            EXPECT_EQ(line[3], std::to_string(map->height));
            continue;
        }
        ASSERT_FALSE(load_due) << kind << " before the image was loaded";
        if (kind == "frame") {
            ASSERT_EQ(line.size(), 2u);
            EXPECT_EQ(std::stol(line[1]), ++frame);
        } else if (kind == "flash" || kind == "withheld") {
            ASSERT_EQ(line.size(), 2u);
            EXPECT_LT(std::stol(line[1]), 65536);
            load_due = true;
            ++flashes;
        } else if (kind == "glyph") {
            ASSERT_EQ(line.size(), 10u);
            int c = std::stoi(line[1]), r = std::stoi(line[2]), w = map->width, h = map->height;
            int gray = map->levels[r * map->width + c];
            float depth = depth_of(gray);
            EXPECT_EQ(std::stoi(line[3]), std::nearbyint((c * twips_per_column + (c - w / 2.0) * depth) / 15))
                << c;
            EXPECT_EQ(std::stoi(line[4]), std::nearbyint((r * twips_per_column + (r - h / 2.0) * depth) / 15))
                << r;
            std::string colour = line[5] + " " + line[6] + " " + line[7];
            EXPECT_EQ(colour, gray > 0 ? "0 " + std::to_string(gray) + " 0" : std::string("5 20 5"));
            EXPECT_EQ(line[8], points_of(gray));
            int code = std::stoi(line[9]);
            EXPECT_TRUE(code >= 32 && code <= 231) << code;
            ++glyphs;
        } else if (kind == "eraser") {
            ASSERT_EQ(line.size(), 6u);
            int c = std::stoi(line[1]), v = std::stoi(line[2]), w = map->width, h = map->height;
            int erased_row = v - h - 1;
            ASSERT_TRUE(erased_row >= 0 && erased_row < h) << v;
            int gray = map->levels[erased_row * map->width + c];
            float depth = depth_of(gray);
            EXPECT_EQ(std::stoi(line[3]), std::nearbyint((c * twips_per_column + (c - w / 2.0) * depth) / 15))
                << c;
            // The depth term of an eraser takes the row below the one it wipes.
            EXPECT_EQ(std::stoi(line[4]),
                      std::nearbyint((erased_row * twips_per_column + (v - h - h / 2.0) * depth) / 15));
            EXPECT_EQ(line[5], points_of(gray));
            ++erasers;
        } else {
            FAIL() << "unknown trace line " << kind;
        }
        if (HasFatalFailure() || HasFailure())
            return;
    }
    EXPECT_EQ(frame, 1000);
    EXPECT_GE(flashes, 1);
    EXPECT_EQ(loads, flashes + (load_due ? 0 : 1));
    EXPECT_GT(glyphs, 0);
    EXPECT_GT(erasers, 0);
}

TEST_F(ToolTest, RenderWithholdsTheFlashesPastThreeInASecond)
{
    // The clock reading 18:00:31 seeds a budget of 0, and the seed stays while the second lasts:
    // 50 one-frame images, of which only the first three flash; the run ends in the 51st.
    ASSERT_EQ(Tool({"make", Path("images")}).exit_code, 0);
    ASSERT_EQ(Tool({"render", "--images", Path("images"), "--size", "64x48", "--frames", "51", "--clock",
                    "18:00:31", "--out", Path("a.png"), "--trace", Path("a.txt")})
                  .exit_code,
              0);
    std::string switches;
    for (const auto& line : SplitLines(ReadText(dir / "a.txt")))
        if (line[0] == "flash" || line[0] == "withheld")
            switches += line[0][0];
    EXPECT_EQ(switches, "fff" + std::string(47, 'w'));
}

struct Picture {
    int width = 0;
    int height = 0;
    Bytes rgb;

    int At(int x, int y, int channel) const { return rgb[(std::size_t(y) * width + x) * 3 + channel]; }
};

Picture ReadPng(const fs::path& path)
{
    Picture picture;
    int channels = 0;
    stbi_uc* rgb = stbi_load(path.string().c_str(), &picture.width, &picture.height, &channels, 3);
    EXPECT_NE(rgb, nullptr) << path;
    if (rgb) {
        picture.rgb.assign(rgb, rgb + std::size_t(picture.width) * picture.height * 3);
        stbi_image_free(rgb);
    }
    return picture;
}

// The rain on a 2x screen is the standard picture at twice the size: the same stamps (the trace),
// and, shrunk by two, nearly the same pixels. It is drawn at its own size, not doubled: most of its
// 2 x 2 blocks that hold green are not of one colour.
TEST_F(ToolTest, RenderAtTwiceTheDensityIsTheStandardPictureTwiceAsLargeAndSharp)
{
    ASSERT_EQ(Tool({"make", Path("images")}).exit_code, 0);
    auto render = [&](const std::string& name, const std::string& size, const std::string& scale) {
        Outcome outcome = Tool({"render", "--images", Path("images"), "--size", size, "--frames", "300",
                                "--clock", "12:00:27", "--out", Path(name + ".png"), "--trace",
                                Path(name + ".txt"), "--scale", scale});
        EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    };
    render("standard", "480x270", "1");
    render("double", "960x540", "2");
    render("half", "240x135", "0.5");
    const std::string trace = ReadText(dir / "standard.txt");
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(ReadText(dir / "double.txt"), trace);
    EXPECT_EQ(ReadText(dir / "half.txt"), trace);

    const Picture standard = ReadPng(dir / "standard.png");
    const Picture doubled = ReadPng(dir / "double.png");
    ASSERT_EQ(doubled.width, 2 * standard.width);
    ASSERT_EQ(doubled.height, 2 * standard.height);
    // Each 2 x 2 block's average against the standard pixel, over all channels: glyphs at twice the
    // size are hinted and cut to their cells differently, so their edges differ a little, but a
    // glyph misplaced or of the wrong size differs by a whole glyph. Measured at this size: 0.10
    // drawn right; 0.26 with positions left unscaled, 0.21 with font sizes left unscaled.
    double squares = 0;
    long lit_blocks = 0, uniform_blocks = 0;
    for (int y = 0; y < standard.height; ++y) {
        for (int x = 0; x < standard.width; ++x) {
            bool uniform = true, lit = false;
            for (int channel = 0; channel < 3; ++channel) {
                const int a = doubled.At(2 * x, 2 * y, channel), b = doubled.At(2 * x + 1, 2 * y, channel);
                const int c = doubled.At(2 * x, 2 * y + 1, channel),
                          d = doubled.At(2 * x + 1, 2 * y + 1, channel);
                const double difference = (a + b + c + d) / 4.0 - standard.At(x, y, channel);
                squares += difference * difference;
                uniform = uniform && a == b && a == c && a == d;
                lit = lit || (channel == 1 && std::max({a, b, c, d}) > 40);
            }
            lit_blocks += lit;
            uniform_blocks += lit && uniform;
        }
    }
    const double rms = std::sqrt(squares / (3.0 * standard.width * standard.height)) / 255.0;
    std::printf(
        "scaled picture against the standard one: RMS difference %.4f, %ld of %ld lit blocks uniform\n", rms,
        uniform_blocks, lit_blocks);
    EXPECT_LT(rms, 0.15);
    ASSERT_GT(lit_blocks, 1000);
    EXPECT_LT(uniform_blocks, lit_blocks / 2);
}

TEST_F(ToolTest, RenderRefusesBadArgumentsImagesAndFolders)
{
    ASSERT_EQ(Tool({"make", Path("images")}).exit_code, 0);
    fs::create_directory(dir / "empty");
    fs::create_directory(dir / "bad");
    WriteBytes(dir / "bad" / "broken.bmp", Bytes(20, 0));
    auto arguments = [&](std::map<std::string, std::string> changes) {
        std::map<std::string, std::string> options = {{"--images", Path("images")},
                                                      {"--size", "64x48"},
                                                      {"--frames", "3"},
                                                      {"--clock", "01:02:03"},
                                                      {"--out", Path("o.png")}};
        for (const auto& [name, value] : changes)
            if (value.empty())
                options.erase(name);
            else
                options[name] = value;
        std::vector<std::string> words = {"render"};
        for (const auto& [name, value] : options)
            words.insert(words.end(), {name, value});
        return words;
    };
    ASSERT_EQ(Tool(arguments({})).exit_code, 0) << "the baseline must work";

    const struct {
        std::map<std::string, std::string> changes;
        const char* message;
    } cases[] = {
        {{{"--images", Path("empty")}}, "No images found, please create folder"},
        {{{"--images", Path("bad")}}, "cannot load image"},
        {{{"--size", "0x48"}}, "--size must be WxH"},
        {{{"--size", "8193x48"}}, "--size must be WxH"},
        {{{"--size", "64"}}, "--size must be WxH"},
        {{{"--frames", "0"}}, "--frames must be"},
        {{{"--frames", "-5"}}, "--frames must be"},
        {{{"--clock", "24:00:00"}}, "--clock must be"},
        {{{"--clock", "12:00"}}, "--clock must be"},
        {{{"--out", ""}}, "--out is required"},
        {{{"--out", Path("no/such/folder/o.png")}}, "cannot create"},
        {{{"--scale", "0"}}, "--scale must be a number from 0.5 to 4"},
        {{{"--scale", "9"}}, "--scale must be a number from 0.5 to 4"},
        {{{"--scale", "two"}}, "--scale must be a number from 0.5 to 4"},
    };
    for (const auto& test : cases) {
        Outcome outcome = Tool(arguments(test.changes));
        EXPECT_EQ(outcome.exit_code, 1) << test.message;
        EXPECT_NE(outcome.err.find(test.message), std::string::npos) << outcome.err;
    }
}

// The render takes the saver's picture options: one single picture, or a folder of pictures of any
// kind, each converted as convert does; the same arguments give the same PNG and trace, though
// the maps are made in the background.
TEST_F(ToolTest, RenderTakesASinglePictureOrAFolderOfPictures)
{
    namespace files = sorvane::testing;
    fs::create_directory(dir / "photos");
    WriteBytes(dir / "photos" / "a.png", files::EncodePicture(files::PatternPicture(300, 200), "png"));
    WriteBytes(dir / "photos" / "b.JPG", files::EncodePicture(files::PatternPicture(64, 64), "jpeg"));
    WriteBytes(dir / "photos" / "c.gif", files::EncodeGif({files::PatternPicture(40, 60)}));
    WriteBytes(dir / "photos" / "notes.txt", {'x'});
    auto render = [&](const std::string& name, std::vector<std::string> options) {
        std::vector<std::string> words = {
            "render",           "--size",   "160x120", "--frames",          "3000",
            "--clock",          "12:00:27", "--out",   Path(name + ".png"), "--trace",
            Path(name + ".txt")};
        words.insert(words.end(), options.begin(), options.end());
        return Tool(words);
    };
    auto images = [&](const std::string& name) {
        std::vector<std::string> loaded;
        for (const auto& line : SplitLines(ReadText(dir / (name + ".txt"))))
            if (line[0] == "image")
                loaded.push_back(line[1] + " " + line[2] + " " + line[3]);
        return loaded;
    };

    Outcome single = render("single", {"--pictures", "--image", Path("photos/a.png")});
    ASSERT_EQ(single.exit_code, 0) << single.err;
    const auto single_images = images("single");
    ASSERT_GT(single_images.size(), 1u);
    for (const auto& image : single_images)
        EXPECT_EQ(image, "a.png 256 256");

    Outcome photos = render("folder", {"--pictures", "--images", Path("photos")});
    ASSERT_EQ(photos.exit_code, 0) << photos.err;
    ASSERT_EQ(render("again", {"--images", Path("photos"), "--pictures"}).exit_code, 0);
    EXPECT_EQ(ReadBytes(dir / "folder.png"), ReadBytes(dir / "again.png"));
    EXPECT_EQ(ReadText(dir / "folder.txt"), ReadText(dir / "again.txt"));
    const auto folder_images = images("folder");
    EXPECT_GT(std::set<std::string>(folder_images.begin(), folder_images.end()).size(), 1u);
    for (const auto& image : folder_images)
        EXPECT_TRUE(image == "a.png 256 256" || image == "b.JPG 256 256" || image == "c.gif 256 256")
            << image;

    // Without --pictures only *.bmp counts: there is none.
    Outcome bitmaps = render("bitmaps", {"--images", Path("photos")});
    EXPECT_EQ(bitmaps.exit_code, 1);
    EXPECT_NE(bitmaps.err.find("No images found, please create folder " + Path("photos")), std::string::npos)
        << bitmaps.err;
    Outcome missing = render("missing", {"--pictures", "--image", Path("photos/gone.png")});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_NE(
        missing.err.find("cannot load image " + Path("photos/gone.png") + ": the file cannot be opened"),
        std::string::npos)
        << missing.err;
    Outcome neither = render("neither", {"--pictures"});
    EXPECT_EQ(neither.exit_code, 1);
    EXPECT_NE(neither.err.find("--images DIR or --image FILE is required"), std::string::npos) << neither.err;
}

TEST_F(ToolTest, RenderOfAPictureIsConvertForItsScreenThenRenderOfTheDepthImage)
{
    namespace files = sorvane::testing;
    // A photo that carries its depth: a dark subject before a light wall, the subject near.
    WriteBytes(dir / "photo.jpg",
               files::GDepthJpeg(files::EncodePicture(files::DarkSubject(), "jpeg"),
                                 files::EncodePicture(files::Filled(32, 24, 0, 255), "png")));
    Outcome converted = Tool({"convert", Path("photo.jpg"), Path("photo.bmp"), "--screen", "320x180"});
    ASSERT_EQ(converted.exit_code, 0) << converted.err;
    EXPECT_EQ(converted.out, "depth from its depth map (GDepth)\n");
    Outcome gray = Tool({"convert", Path("photo.jpg"), Path("gray.bmp"), "--gray"});
    EXPECT_EQ(gray.out, "depth from the gray level\n");
    Outcome bad = Tool({"convert", Path("photo.jpg"), Path("x.bmp"), "--screen", "wide"});
    EXPECT_EQ(bad.exit_code, 1);
    EXPECT_NE(bad.err.find("--screen must be WxH"), std::string::npos) << bad.err;

    auto render = [&](const std::string& name, const std::vector<std::string>& image) {
        std::vector<std::string> words = {
            "render",           "--size",   "320x180", "--frames",          "600",
            "--clock",          "12:00:27", "--out",   Path(name + ".png"), "--trace",
            Path(name + ".txt")};
        words.insert(words.end(), image.begin(), image.end());
        return Tool(words);
    };
    ASSERT_EQ(render("picture", {"--pictures", "--image", Path("photo.jpg")}).exit_code, 0);
    ASSERT_EQ(render("depth", {"--image", Path("photo.bmp")}).exit_code, 0);
    // The same trace but for the image's name.
    auto without_names = [&](const std::string& name) {
        std::string kept;
        for (const auto& line : SplitLines(ReadText(dir / (name + ".txt")))) {
            for (std::size_t i = line[0] == "image" ? 2 : 0; i < line.size(); ++i)
                kept += line[i] + " ";
            kept += "\n";
        }
        return kept;
    };
    EXPECT_EQ(without_names("picture"), without_names("depth"));
    EXPECT_EQ(ReadBytes(dir / "picture.png"), ReadBytes(dir / "depth.png"));
    EXPECT_GT(without_names("picture").size(), 10000u);
}

TEST(TraceWriter, FinishClosesOnceAndLaterCallsDoNothing)
{
    sorvane::testing::TempFolder folder("sorvane-trace");
    {
        sorvane::tool::TraceWriter trace(folder / "trace.txt");
        trace.FrameStarted(1);
        trace.Flashed(7);
        trace.FlashWithheld(9);
        trace.Finish();
        EXPECT_NO_THROW(trace.Finish());
    }
    EXPECT_EQ(ReadText(folder / "trace.txt"), "frame 1\nflash 7\nwithheld 9\n");

    // A file that takes nothing: the first call reports it, a second one has nothing left to do.
    sorvane::tool::TraceWriter full("/dev/full");
    full.FrameStarted(1);
    EXPECT_THROW(full.Finish(), std::runtime_error);
    EXPECT_NO_THROW(full.Finish());
}

TEST_F(ToolTest, HelpForEveryCommand)
{
    const struct {
        std::vector<std::string> arguments;
        const char* mentions;
    } cases[] = {
        {{"--help"}, "render --images DIR"},
        {{"make", "--help"}, "sorvane-tool make DIR"},
        {{"convert", "--help"}, "stores the picture mirrored"},
        {{"dump", "--help"}, "sorvane-tool dump IN.bmp OUT.pgm"},
        {{"render", "--help"}, "glyph C R X Y RED GREEN BLUE POINTS CODE"},
    };
    for (const auto& test : cases) {
        Outcome outcome = Tool(test.arguments);
        EXPECT_EQ(outcome.exit_code, 0);
        EXPECT_EQ(outcome.out.rfind("usage: sorvane-tool", 0), 0u) << outcome.out;
        EXPECT_NE(outcome.out.find(test.mentions), std::string::npos) << outcome.out;
    }
    Outcome unknown = Tool({"paint"});
    EXPECT_EQ(unknown.exit_code, 1);
    EXPECT_NE(unknown.err.find("unknown command"), std::string::npos);
    Outcome version = Tool({"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out.rfind("sorvane-tool 1.", 0), 0u) << version.out;
    EXPECT_EQ(version.out.back(), '\n') << version.out;
}

TEST_F(ToolTest, ConvertWritesOnlyABmpAndSaysWhyItCannotWrite)
{
    WriteBytes(dir / "in.bmp", sorvane::EncodeGrayBmp(8, 8, Bytes(64, 200)));
    for (const char* out : {"out.png", "out.jpg", "out", "out.bmp.png"}) {
        Outcome refused = Tool({"convert", Path("in.bmp"), Path(out)});
        EXPECT_EQ(refused.exit_code, 1) << out;
        EXPECT_NE(refused.err.find("the output is a 24-bit BMP"), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find("not " + Path(out)), std::string::npos) << refused.err;
        EXPECT_FALSE(fs::exists(dir / out)) << out;
    }
    Outcome capitals = Tool({"convert", Path("in.bmp"), Path("OUT.BMP")});
    EXPECT_EQ(capitals.exit_code, 0) << capitals.err;
    EXPECT_EQ(ReadBytes(dir / "OUT.BMP")[0], 'B');

    const std::string missing = Path("no-such-folder/x.bmp");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"convert", Path("in.bmp"), missing}, {"dump", Path("OUT.BMP"), missing}}) {
        Outcome outcome = Tool(arguments);
        EXPECT_EQ(outcome.exit_code, 1);
        EXPECT_NE(outcome.err.find("cannot write " + missing + ": No such file or directory"),
                  std::string::npos)
            << outcome.err;
    }
}

TEST_F(ToolTest, ConfigShowsAndSetsTheSaversSettingsFile)
{
    // The tool's own configuration folder, as a user's.
    setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
    const fs::path file = dir / "config" / "sorvane" / "sorvane.conf";

    Outcome fresh = Tool({"config"});
    EXPECT_EQ(fresh.exit_code, 0) << fresh.err;
    EXPECT_EQ(fresh.out.rfind("# " + file.string() + " (not there", 0), 0u) << fresh.out;
    EXPECT_NE(fresh.out.find("# images is not set"), std::string::npos) << fresh.out;
    EXPECT_FALSE(fs::exists(file));

    fs::create_directory(dir / "photos");
    Outcome set = Tool({"config", "--images", Path("photos"), "--pictures", "yes", "--scale", "1.5"});
    EXPECT_EQ(set.exit_code, 0) << set.err;
    EXPECT_EQ(set.err, "");
    const std::string written = ReadText(file);
    EXPECT_EQ(written.rfind("# ", 0), 0u) << "a new file says what it is first: " << written;
    EXPECT_NE(written.find("\nimages = " + Path("photos") + "\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\npictures = yes\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\nscale = 1.5\n"), std::string::npos) << written;
    EXPECT_NE(set.out.find("\nimages = " + Path("photos") + "\n"), std::string::npos) << set.out;

    // A line made by hand stays, a path from ~ stays so, and "" takes a key out.
    WriteBytes(file, Bytes(written.begin(), written.end()));
    {
        std::ofstream out(file, std::ios::app);
        out << "# my own note\n";
    }
    Outcome changed = Tool({"config", "--scale", "", "--image", "~/one.png"});
    EXPECT_EQ(changed.exit_code, 0) << changed.err;
    EXPECT_NE(changed.err.find("warning: "), std::string::npos) << "~/one.png is not there: " << changed.err;
    const std::string after = ReadText(file);
    EXPECT_EQ(after.find("\nscale = "), std::string::npos) << after;
    EXPECT_NE(after.find("# my own note\nimage = ~/one.png\n"), std::string::npos) << after;
    EXPECT_NE(changed.out.find("# scale is not set"), std::string::npos) << changed.out;

    // Refused values and a malformed file change nothing and say why.
    const struct {
        std::vector<std::string> arguments;
        const char* said;
    } refused[] = {
        {{"config", "--pictures", "maybe"}, "\"maybe\" is neither yes nor no: --pictures takes yes or no"},
        {{"config", "--scale", "9"}, "\"9\" is not a scale: --scale takes a number from 0.5 to 4"},
        {{"config", "--root", "yes"}, "unknown option --root"},
        {{"config", "--pictures"}, "--pictures needs a value"},
        {{"config", "--image", "a\nb"}, "--image takes one line"},
    };
    for (const auto& c : refused) {
        Outcome outcome = Tool(c.arguments);
        EXPECT_EQ(outcome.exit_code, 1) << c.said;
        EXPECT_NE(outcome.err.find(c.said), std::string::npos) << outcome.err;
        EXPECT_EQ(ReadText(file), after);
    }
    const std::string malformed = after + "image = /two.png\n";
    WriteBytes(file, Bytes(malformed.begin(), malformed.end()));
    Outcome broken = Tool({"config", "--scale", "2"});
    EXPECT_EQ(broken.exit_code, 1);
    EXPECT_NE(broken.err.find(file.string() + ":"), std::string::npos) << broken.err;
    EXPECT_NE(broken.err.find("image is set on line"), std::string::npos) << broken.err;
    EXPECT_EQ(ReadText(file), malformed);
    unsetenv("XDG_CONFIG_HOME");
}

} // namespace
