// sorvane-tool run as a separate process on files the tests make themselves: sample round trip,
// picture conversion (size, levels, orientation, invert), refusals, and the headless render's
// determinism and stamp trace checked against the stamp rules; the trace writer's closing.
#include "depth/DepthMap.h"
#include "tests/TempFolder.h"
#include "tools/TraceWriter.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct Outcome {
    int exit_code = -1;
    std::string out;
    std::string err;
};

Bytes ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string ReadText(const fs::path& path)
{
    Bytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void WriteBytes(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string Quote(const std::string& word)
{
    std::string quoted = "'";
    for (char ch : word)
        quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return quoted + "'";
}

class ToolTest : public ::testing::Test {
  protected:
    Outcome Tool(const std::vector<std::string>& arguments)
    {
        std::string command = Quote(SORVANE_TOOL);
        for (const auto& argument : arguments)
            command.append(" ").append(Quote(argument));
        command.append(" >").append(Quote((dir / "stdout").string()));
        command.append(" 2>").append(Quote((dir / "stderr").string()));
        int status = std::system(command.c_str());
        Outcome outcome;
        outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        outcome.out = ReadText(dir / "stdout");
        outcome.err = ReadText(dir / "stderr");
        return outcome;
    }

    std::string Path(const std::string& name) const { return (dir / name).string(); }

    sorvane::testing::TempFolder folder{"sorvane-tool-test"};
    const fs::path& dir = folder.Path();
};

struct Pgm {
    int width = 0;
    int height = 0;
    Bytes levels;
};

Pgm ReadPgm(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    Pgm pgm;
    in >> magic >> pgm.width >> pgm.height >> maximum;
    in.get();
    EXPECT_EQ(magic, "P5");
    EXPECT_EQ(maximum, 255);
    pgm.levels.resize(std::size_t(pgm.width) * pgm.height);
    in.read(reinterpret_cast<char*>(pgm.levels.data()), std::streamsize(pgm.levels.size()));
    EXPECT_EQ(in.gcount(), std::streamsize(pgm.levels.size()));
    return pgm;
}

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

// A 48 x 32 picture whose centred square is columns 8..39. Everything outside it is white, so a
// wrong crop shows; inside, the colour changes with x and y in a way no mirror or turn preserves.
// One column is fully transparent and one half transparent.
constexpr int PictureWidth = 48, PictureHeight = 32, CropLeft = 8;

void PicturePixel(int x, int y, std::uint8_t* rgba)
{
    bool inside = x >= CropLeft && x < CropLeft + PictureHeight;
    rgba[0] = inside ? std::uint8_t(x * 5) : 255;
    rgba[1] = inside ? std::uint8_t(y * 7) : 255;
    rgba[2] = inside ? std::uint8_t(x * y) : 255;
    rgba[3] = x == 10 ? 0 : x == 11 ? 128 : 255;
}

double PictureGray(int x, int y)
{
    std::uint8_t p[4];
    PicturePixel(x, y, p);
    return (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) * p[3] / 255.0;
}

void WritePicture(const fs::path& path)
{
    Bytes rgba(PictureWidth * PictureHeight * 4);
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x)
            PicturePixel(x, y, &rgba[(y * PictureWidth + x) * 4]);
    ASSERT_NE(stbi_write_png(path.c_str(), PictureWidth, PictureHeight, 4, rgba.data(), PictureWidth * 4), 0);
}

struct ConvertCase {
    const char* name;
    int size;
    bool invert;
    // The saver's level at (r, c), and how far off it may be.
    std::function<double(int r, int c)> expected;
    double tolerance;
};

TEST_F(ToolTest, ConvertCropsResamplesAndMirrorsSoTheSaverShowsThePictureUpright)
{
    WritePicture(dir / "picture.png");
    auto same = [](int r, int c) { return PictureGray(CropLeft + c, r); };
    const ConvertCase cases[] = {
        {"same size", 32, false, same, 0.5},
        {"inverted", 32, true, [&](int r, int c) { return 255.0 - same(r, c); }, 0.5},
        {"halved: 2 x 2 averages", 16, false,
         [&](int r, int c) {
             return (same(2 * r, 2 * c) + same(2 * r, 2 * c + 1) + same(2 * r + 1, 2 * c) +
                     same(2 * r + 1, 2 * c + 1)) /
                    4;
         },
         0.5},
        {"doubled: pixel centres between source centres", 64, false,
         [&](int r, int c) {
             auto at = [](int i) { return std::clamp((i + 0.5) / 2 - 0.5, 0.0, 31.0); };
             double u = at(c), v = at(r);
             int c0 = int(u), r0 = int(v), c1 = std::min(c0 + 1, 31), r1 = std::min(r0 + 1, 31);
             double fu = u - c0, fv = v - r0;
             return (same(r0, c0) * (1 - fu) + same(r0, c1) * fu) * (1 - fv) +
                    (same(r1, c0) * (1 - fu) + same(r1, c1) * fu) * fv;
         },
         1.0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<std::string> arguments = {"convert", Path("picture.png"), Path("depth.bmp"), "--size",
                                              std::to_string(test.size)};
        if (test.invert)
            arguments.push_back("--invert");
        Outcome convert = Tool(arguments);
        ASSERT_EQ(convert.exit_code, 0) << convert.err;
        EXPECT_EQ(convert.err, "");

        const int n = test.size;
        EXPECT_EQ(fs::file_size(dir / "depth.bmp"), std::uintmax_t(54 + n * n * 3));
        sorvane::DepthMap map = sorvane::LoadDepthMap(Path("depth.bmp"));
        ASSERT_EQ(map.Width, n);
        ASSERT_EQ(map.Height, n);
        ASSERT_EQ(map.Pixels.size(), std::size_t(n * n));
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                ASSERT_NEAR(map.Pixels[r * n + c], test.expected(r, c), test.tolerance) << r << "," << c;
    }

    // In an ordinary viewer the stored picture is the mirror image.
    int width = 0, height = 0, channels = 0;
    Tool({"convert", Path("picture.png"), Path("depth.bmp"), "--size", "32"});
    stbi_uc* stored = stbi_load(Path("depth.bmp").c_str(), &width, &height, &channels, 1);
    ASSERT_NE(stored, nullptr);
    EXPECT_NEAR(stored[5 * 32 + 0], same(5, 31), 1.0);
    EXPECT_NEAR(stored[5 * 32 + 31], same(5, 0), 1.0);
    stbi_image_free(stored);
}

TEST_F(ToolTest, ConvertReadsPgm)
{
    // 8 x 4: the centred square is columns 2..5; the columns outside it are bright.
    std::string header = "P5\n8 4\n255\n";
    Bytes pgm(header.begin(), header.end());
    auto level = [](int x, int y) { return std::uint8_t(x < 2 || x > 5 ? 250 : 10 * y + x); };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            pgm.push_back(level(x, y));
    WriteBytes(dir / "in.pgm", pgm);
    ASSERT_EQ(Tool({"convert", Path("in.pgm"), Path("out.bmp"), "--size", "4"}).exit_code, 0);
    sorvane::DepthMap map = sorvane::LoadDepthMap(Path("out.bmp"));
    ASSERT_EQ(map.Width, 4);
    ASSERT_EQ(map.Height, 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(map.Pixels[r * 4 + c], level(2 + c, r)) << r << "," << c;
}

TEST_F(ToolTest, ConvertRefusesBadArgumentsAndUnreadablePictures)
{
    WritePicture(dir / "picture.png");
    WriteBytes(dir / "text.png", {'h', 'e', 'l', 'l', 'o'});
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{Path("picture.png"), Path("o.bmp"), "--size", "0"}, "--size must be a whole number from 1 to 4096"},
        {{Path("picture.png"), Path("o.bmp"), "--size", "4097"},
         "--size must be a whole number from 1 to 4096"},
        {{Path("picture.png"), Path("o.bmp"), "--size", "12a"}, "--size must be a whole number"},
        {{Path("picture.png"), Path("o.bmp"), "--sharpen"}, "unknown option --sharpen"},
        {{Path("picture.png")}, "missing arguments"},
        {{Path("missing.png"), Path("o.bmp")}, "no such file"},
        {{Path("text.png"), Path("o.bmp")}, "as a PNG, JPEG, BMP or PGM picture"},
        {{Path("picture.png"), Path("no/such/folder/o.bmp")}, "cannot write"},
    };
    for (const auto& test : cases) {
        std::vector<std::string> arguments = {"convert"};
        arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
        Outcome outcome = Tool(arguments);
        EXPECT_EQ(outcome.exit_code, 1) << test.message;
        EXPECT_NE(outcome.err.find(test.message), std::string::npos) << outcome.err;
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
}

} // namespace
