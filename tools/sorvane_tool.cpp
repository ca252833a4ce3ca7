// sorvane-tool: depth-image tools (make the samples, convert a picture, dump what the saver reads)
// and a headless render of the real rain into a PNG, with an optional trace of every stamp.
#include "app/Main.h"
#include "app/Options.h"
#include "app/SettingsText.h"
#include "common/ClockText.h"
#include "common/Density.h"
#include "common/Ending.h"
#include "common/Utf8Path.h"
#include "depth/BmpLoader.h"
#include "depth/DepthMap.h"
#include "depth/PhotoDepth.h"
#include "depth/PictureDepth.h"
#include "depth/SampleImages.h"
#include "platform/platform.h"
#include "rain/Rain.h"
#include "tools/ToolPlatform.h"
#include "tools/TraceWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorvane::tool {

namespace {

constexpr const char* TopUsage = R"(usage: sorvane-tool COMMAND [ARGS]

Depth-image tools for the Sorvane screen saver, and a headless render of its rain.

commands:
  make DIR                       write the built-in sample depth images into DIR
  convert IN OUT.bmp [--size N] [--invert] [--screen WxH] [--gray]
                                 turn a photo's own depth map, or the gray level of a PNG,
                                 JPEG, GIF, BMP, TIFF or HEIC picture (or PGM on Linux),
                                 into a depth image
  dump IN.bmp OUT.pgm            write the gray levels the saver reads from IN as a PGM
  config [--images DIR] [--image FILE] [--pictures yes|no] [--scale S]
                                 show the saver's settings file, and set what is given
  render --images DIR | --image FILE [--pictures] --size WxH --frames N --clock HH:MM:SS
         --out OUT.png [--trace FILE] [--scale S]
                                 run the rain without a screen and save the last frame

"sorvane-tool COMMAND --help" describes a command, "sorvane-tool --version" gives the version.
Exit code 0 on success, 1 on any failure.
)";

constexpr const char* MakeUsage = R"(usage: sorvane-tool make DIR

Writes the built-in sample depth images (sphere.bmp, ripple.bmp, word.bmp, 256 x 256) into DIR,
creating it when needed.
)";

constexpr const char* ConvertUsage =
    R"(usage: sorvane-tool convert IN OUT.bmp [--size N] [--invert] [--screen WxH] [--gray]

Reads IN (PNG, JPEG, GIF's first frame, BMP of any depth, TIFF, HEIC on Linux, or PGM on Linux)
and writes OUT.bmp, an N x N 24-bit BMP of gray levels that the saver can show. Light is near,
dark is far: near parts of the picture get larger, brighter characters pushed out from the
centre. It prints where the depth came from.

A photo taken in a phone's portrait or lens-blur mode carries the depth the phone measured, and
that is the depth image: Google's depth map (GDepth, also in ExtendedXMP), Android's Dynamic
Depth, Apple's disparity or depth image (MPF in a JPEG; the depth image of a HEIC on Linux), or a
depth file beside the picture (cat-depth.png or cat-depth.jpg for cat.jpg, bright near). A map
that cannot be read, or does not fit the picture, gives the gray level instead. Otherwise the
gray level of the picture is the depth.

The saver run with -pictures makes exactly this of a picture (at 256 x 256) for its screen,
through the same decoder: as convert --screen with the screen's size.

  --size N      side of the square result, 1 to 4096 (default 256). Use a multiple of 4: other
                sizes pad each row, and the saver reads the padding as pixels.
  --invert      swap near and far (255 - gray), for pictures or depth files where dark means near
  --screen WxH  fit the whole picture into the part of the map that a screen of W x H shows
                (the rain lays the map across the screen's width, so a 1920 x 1080 screen shows
                its top 256 x 144), centred, with gray 0 (far) around it
  --gray        the picture's gray level, even where it carries a depth map

Gray = 0.299 R + 0.587 G + 0.114 B, with transparent parts over black. A picture (and the depth
map it carries) is first turned upright by its own orientation tag (EXIF), as a photo viewer
shows it. Without --screen, a picture that is not square is centred and cropped to a square;
then it is resampled (averaged when shrinking, bilinear when growing). On Linux a JPEG is decoded
at 1/2, 1/4 or 1/8 of its size where that still leaves at least N pixels across its square.
Pictures of more than 64 megapixels (8192 x 8192) are refused.

The saver shows a depth image mirrored left to right: it reads each column of the rain from the
right edge of the stored picture. convert therefore stores the picture mirrored, so that it
appears the right way round in the rain (and mirrored in an image viewer).
)";

constexpr const char* DumpUsage = R"(usage: sorvane-tool dump IN.bmp OUT.pgm

Loads IN.bmp exactly as the saver does and writes the gray levels it gets as a binary PGM (P5)
of Width x Height, in the order the rain reads them: row by row from the top, each row mirrored.
Prints "W x H, N levels", N being the number of 3-byte pixels the saver took from the file.
)";

constexpr const char* RenderUsage =
    R"(usage: sorvane-tool render --images DIR | --image FILE [--pictures] --size WxH --frames N
                           --clock HH:MM:SS --out OUT.png [--trace FILE] [--scale S]

Runs the real rain on a window of W x H pixels that has no screen, for N frames, with depth
images from DIR, and writes the last frame as an RGB PNG. The time of day starts at the clock
(which also picks the image and seeds the rain) and moves 20 ms a frame; nothing waits.

  --images DIR       folder of 24-bit BMP depth images (as the saver's -images)
  --image FILE       one single picture that every image cycle takes (as the saver's -image)
  --pictures         pictures of any kind, each converted as convert --screen WxH does (as
                     -pictures): a photo's own depth map where it carries one
  --size WxH         window size in pixels, 1 to 8192 each way
  --frames N         frames to run, at least 1
  --clock HH:MM:SS   time of day at the start, 24-hour
  --out OUT.png      picture to write
  --scale S          the screen's density over 96 dpi, 0.5 to 4 (default 1): the rain is laid
                     out on W/S x H/S pixels and drawn S times as large, as on a screen
                     of that density; the trace is the same as at W/S x H/S
  --trace FILE       also write one line per event:
                       image NAME W H
                       frame N
                       glyph C R X Y RED GREEN BLUE POINTS CODE
                       eraser C V X Y POINTS
                       flash COLOUR
                       withheld COLOUR    (a fourth flash within a second: black only)

The same images, size, frames and clock give the same PNG and trace, byte for byte.
)";

// A mistake in the command line: reported with a pointer to --help.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
    bool help = false;
};

// Options are "--name value" or "--name=value"; flags take no value.
Arguments ParseArguments(const std::vector<std::string>& words, const std::set<std::string>& value_options,
                         const std::set<std::string>& flag_options)
{
    Arguments arguments;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "--help" || word == "-h") {
            arguments.help = true;
            continue;
        }
        if (word.size() < 2 || word.compare(0, 2, "--") != 0) {
            arguments.positional.push_back(word);
            continue;
        }
        std::string name = word, value;
        bool has_value = false;
        if (auto equals = word.find('='); equals != std::string::npos) {
            name = word.substr(0, equals);
            value = word.substr(equals + 1);
            has_value = true;
        }
        if (flag_options.count(name)) {
            if (has_value)
                throw UsageError(name + " takes no value");
            arguments.flags.insert(name);
        } else if (value_options.count(name)) {
            if (!has_value) {
                if (i + 1 == words.size())
                    throw UsageError(name + " needs a value");
                value = words[++i];
            }
            if (arguments.values.count(name))
                throw UsageError(name + " is given twice");
            arguments.values[name] = value;
        } else {
            throw UsageError("unknown option " + name);
        }
    }
    return arguments;
}

void ExpectPositional(const Arguments& arguments, std::size_t count)
{
    if (arguments.positional.size() < count)
        throw UsageError("missing arguments");
    if (arguments.positional.size() > count)
        throw UsageError("unexpected argument " + arguments.positional[count]);
}

const std::string& Required(const Arguments& arguments, const std::string& name)
{
    auto found = arguments.values.find(name);
    if (found == arguments.values.end())
        throw UsageError(name + " is required");
    return found->second;
}

// A whole number in [low, high], digits only.
std::optional<long long> ParseNumber(const std::string& text, long long low, long long high)
{
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    long long value = std::stoll(text);
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* file = OpenForWriting(path);
    if (!file)
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int write_error = errno;
    if (std::fclose(file) != 0 || !written)
        throw std::runtime_error("cannot write " + path + ": " +
                                 std::strerror(written ? errno : write_error));
}

int Make(const Arguments& arguments)
{
    ExpectPositional(arguments, 1);
    for (const auto& path : WriteSampleImages(arguments.positional[0]))
        std::cout << path << "\n";
    return 0;
}

struct WindowSize {
    int width = 0;
    int height = 0;
};

WindowSize ParseWindowSize(const std::string& text, const char* option = "--size")
{
    constexpr int Largest = 8192;
    auto cross = text.find_first_of("xX");
    std::optional<long long> width, height;
    if (cross != std::string::npos) {
        width = ParseNumber(text.substr(0, cross), 1, Largest);
        height = ParseNumber(text.substr(cross + 1), 1, Largest);
    }
    if (!width || !height)
        throw UsageError(std::string(option) + " must be WxH with W and H from 1 to " +
                         std::to_string(Largest) + ", not \"" + text + "\"");
    return {static_cast<int>(*width), static_cast<int>(*height)};
}

// The picture's depth as the saver makes it, as an N x N depth image: a 24-bit BMP.
std::vector<std::uint8_t> ConvertToDepthBmp(const std::string& path, const DepthOptions& options, bool invert)
{
    std::string message;
    const std::unique_ptr<Services> services = MakeRenderServices(0, message);
    PhotoDepth depth = MakePhotoDepth(*services, path, options);
    if (invert)
        for (auto& level : depth.gray)
            level = static_cast<std::uint8_t>(255 - level);
    std::cout << "depth from " << DepthSourceName(depth.source) << "\n";
    return DepthBmpOfGray(depth.gray, options.size);
}

int Convert(const Arguments& arguments)
{
    ExpectPositional(arguments, 2);
    // What it writes is a BMP, the saver's depth image, whatever the name says.
    const std::string& out = arguments.positional[1];
    const std::filesystem::path extension = PathFromUtf8(out).extension();
    std::string lower = Utf8OfPath(extension);
    for (char& ch : lower)
        ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    if (lower != ".bmp")
        throw UsageError(
            "the output is a 24-bit BMP, the depth image the saver reads: name it OUT.bmp, not " + out);
    int size = DepthMapSide;
    if (auto found = arguments.values.find("--size"); found != arguments.values.end()) {
        auto value = ParseNumber(found->second, 1, LargestDepthSide);
        if (!value)
            throw UsageError("--size must be a whole number from 1 to " + std::to_string(LargestDepthSide) +
                             ", not \"" + found->second + "\"");
        size = static_cast<int>(*value);
    }
    if (size % 4 != 0)
        std::cerr << "sorvane-tool convert: warning: " << size
                  << " is not a multiple of 4; the rows are padded and the saver reads the padding as "
                     "pixels (a slanted picture) or refuses the file\n";
    DepthOptions options{size, {}, arguments.flags.count("--gray") > 0};
    if (auto screen = arguments.values.find("--screen"); screen != arguments.values.end()) {
        const WindowSize shape = ParseWindowSize(screen->second, "--screen");
        options.fit = {shape.width, shape.height};
    }
    WriteFile(arguments.positional[1],
              ConvertToDepthBmp(arguments.positional[0], options, arguments.flags.count("--invert") > 0));
    return 0;
}

int Dump(const Arguments& arguments)
{
    ExpectPositional(arguments, 2);
    DepthMap map = LoadDepthMap(arguments.positional[0]);
    std::size_t levels = static_cast<std::size_t>(map.Width) * map.Height;
    std::string header = "P5\n" + std::to_string(map.Width) + " " + std::to_string(map.Height) + "\n255\n";
    std::vector<std::uint8_t> bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), map.Pixels.begin(), map.Pixels.begin() + static_cast<std::ptrdiff_t>(levels));
    WriteFile(arguments.positional[1], bytes);
    std::cout << map.Width << " x " << map.Height << ", " << map.Pixels.size() << " levels\n";
    return 0;
}

int Render(const Arguments& arguments)
{
    ExpectPositional(arguments, 0);
    PictureSettings pictures;
    if (auto folder = arguments.values.find("--images"); folder != arguments.values.end())
        pictures.folder = folder->second;
    if (auto image = arguments.values.find("--image"); image != arguments.values.end())
        pictures.single_picture = image->second;
    if (pictures.folder.empty() && pictures.single_picture.empty())
        throw UsageError("--images DIR or --image FILE is required");
    if (arguments.flags.count("--pictures"))
        pictures.kinds = PictureKinds::AnyPicture;
    WindowSize size = ParseWindowSize(Required(arguments, "--size"));
    const std::string& frames_text = Required(arguments, "--frames");
    auto frames = ParseNumber(frames_text, 1, 1'000'000'000);
    if (!frames)
        throw UsageError("--frames must be a whole number from 1 to 1000000000, not \"" + frames_text + "\"");
    const std::string& clock_text = Required(arguments, "--clock");
    long clock = ParseClockText(clock_text);
    if (clock < 0)
        throw UsageError("--clock must be a time of day HH:MM:SS (00:00:00 to 23:59:59), not \"" +
                         clock_text + "\"");
    const std::string& out = Required(arguments, "--out");
    double scale = 1.0;
    if (auto found = arguments.values.find("--scale"); found != arguments.values.end()) {
        const std::optional<double> parsed = ParseScale(found->second);
        if (!parsed)
            throw UsageError("--scale must be " + ScaleRangeText() + ", not \"" + found->second + "\"");
        scale = *parsed;
    }

    // Fail on an unwritable output before the run, not after it.
    if (std::FILE* probe = OpenForWriting(out))
        std::fclose(probe);
    else
        throw std::runtime_error("cannot create " + out + ": " + std::strerror(errno));
    std::unique_ptr<TraceWriter> trace;
    if (auto found = arguments.values.find("--trace"); found != arguments.values.end())
        trace = std::make_unique<TraceWriter>(found->second);

    std::unique_ptr<RenderWindow> window = MakeRenderWindow(size.width, size.height, Density(scale));
    std::string message;
    std::unique_ptr<Services> services = MakeRenderServices(clock, message);
    int code = RunProgram(window->Window(), *services, pictures,
                          {.observer = trace.get(), .frame_limit = static_cast<long>(*frames)});
    if (trace)
        trace->Finish();
    if (code != ExitClean)
        throw std::runtime_error(message.empty() ? "the rain stopped with exit code " + std::to_string(code)
                                                 : message);
    window->SavePng(out);
    return 0;
}

// The settings file's keys as config's options: "--images DIR", "--pictures yes|no".
std::string ConfigOption(const OptionRow& row)
{
    return std::string("--").append(row.name).append(" ").append(
        row.value == OptionValue::Switch ? "yes|no" : row.value_name);
}

std::set<std::string> ConfigOptions()
{
    std::set<std::string> options;
    for (const OptionRow& row : OptionTable())
        if (row.settings_key)
            options.insert(std::string("--").append(row.name));
    return options;
}

const char* ConfigUsage()
{
    static const std::string usage = [] {
        std::string synopsis, lines;
        std::size_t width = 0;
        for (const OptionRow& row : OptionTable())
            if (row.settings_key)
                width = std::max(width, ConfigOption(row).size());
        for (const OptionRow& row : OptionTable()) {
            if (!row.settings_key)
                continue;
            synopsis.append(" [").append(ConfigOption(row)).append("]");
            lines.append("  ").append(ConfigOption(row)).append(width + 2 - ConfigOption(row).size(), ' ');
            lines.append(row.summary).append("\n");
        }
        return "usage: sorvane-tool config" + synopsis + R"(

Shows the Linux saver's settings file, ~/.config/sorvane/sorvane.conf (in $XDG_CONFIG_HOME
where that is set), after setting in it what is given. The saver reads the file at every start,
under every host (xscreensaver, MATE, Xfce, xsecurelock, swayidle) and on its own; an option
given to the saver wins over the file.

)" + lines + R"(
An empty value ("") takes the setting out of the file, back to its default. A relative path is
made absolute from the current folder; one that starts with ~ stays so, for the home folder.
The file is plain text, one "key = value" a line, and may be edited by hand as well: a path in it
is absolute, or starts with ~, or else is taken from the home folder.
)";
    }();
    return usage.c_str();
}

constexpr const char* NewSettingsText =
    R"(# Sorvane's settings, read by the saver at every start: one "key = value" a line, the keys
# named as the saver's options. An option given to the saver wins over its key here. A path is
# absolute, or starts with ~ for the home folder; any other is taken from the home folder.
# "sorvane-tool config" shows and sets them; see sorvane(6).
)";

// A path given to config, as the file is to hold it: a relative one is the user's current folder's.
std::string ConfigPath(const std::string& path)
{
    if (path.empty() || path[0] == '~' || std::filesystem::path(PathFromUtf8(path)).is_absolute())
        return path;
    return Utf8OfPath(std::filesystem::current_path() / PathFromUtf8(path));
}

int Config(const Arguments& arguments)
{
    ExpectPositional(arguments, 0);
    const std::string path = SettingsFilePath();
    if (path.empty())
        throw std::runtime_error(
            "there is no settings file here: on Linux it is in $XDG_CONFIG_HOME or $HOME, and neither is "
            "set; on Windows the saver keeps its settings in the registry, set in its Settings dialog");
    const std::optional<std::string> text = ReadSettings(path);
    const SettingsRead read = ReadSettingsText(text.value_or(""), path);
    if (!read.error.empty())
        throw std::runtime_error(read.error + " (mend it by hand: config changes only a file that reads)");

    std::vector<std::pair<std::string, std::string>> changes;
    for (const auto& [option, given] : arguments.values) {
        const std::string key = option.substr(2);
        const OptionRow* row = nullptr;
        for (const OptionRow& candidate : OptionTable())
            if (candidate.settings_key && candidate.name == key)
                row = &candidate;
        if (given.find_first_of("\r\n") != std::string::npos)
            throw UsageError(option + " takes one line");
        std::string value = given;
        if (!value.empty()) {
            Options taken;
            const std::string error = row->take(taken, {option}, value);
            if (!error.empty())
                throw UsageError(error);
            if (taken.pictures.folder || taken.pictures.single_picture) {
                value = ConfigPath(value);
                std::error_code missing;
                const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
                const std::string seen = value[0] == '~' ? home + value.substr(1) : value;
                if (!std::filesystem::exists(PathFromUtf8(seen), missing))
                    std::cerr << "sorvane-tool config: warning: " << seen << " does not exist (yet)\n";
            }
        }
        changes.emplace_back(key, value);
    }
    std::vector<SettingsEntry> entries = read.entries;
    if (!changes.empty()) {
        const std::string changed = ChangeSettingsText(text.value_or(NewSettingsText), changes);
        WriteSettings(path, changed);
        entries = ReadSettingsText(changed, path).entries;
    }
    std::cout << "# " << path
              << (text || !changes.empty() ? "" : " (not there: every setting is its default)") << "\n"
              << DescribeSettings(entries);
    return 0;
}

struct Command {
    const char* name;
    const char* usage;
    std::set<std::string> value_options;
    std::set<std::string> flag_options;
    int (*run)(const Arguments&);
};

const std::vector<Command>& Commands()
{
    static const std::vector<Command> commands = {
        {"make", MakeUsage, {}, {}, Make},
        {"convert", ConvertUsage, {"--size", "--screen"}, {"--invert", "--gray"}, Convert},
        {"dump", DumpUsage, {}, {}, Dump},
        {"render",
         RenderUsage,
         {"--images", "--image", "--size", "--frames", "--clock", "--out", "--trace", "--scale"},
         {"--pictures"},
         Render},
        {"config", ConfigUsage(), ConfigOptions(), {}, Config},
    };
    return commands;
}

int Run(const std::vector<std::string>& words)
{
    if (words.empty()) {
        std::cerr << TopUsage;
        return 1;
    }
    const std::string& name = words.front();
    if (name == "--help" || name == "-h" || name == "help") {
        std::cout << TopUsage;
        return 0;
    }
    if (name == "--version") {
        std::cout << VersionText("sorvane-tool") << "\n";
        return 0;
    }
    const Command* command = nullptr;
    for (const auto& candidate : Commands())
        if (name == candidate.name)
            command = &candidate;
    if (!command) {
        std::cerr << "sorvane-tool: unknown command \"" << name << "\"\n\n" << TopUsage;
        return 1;
    }

    const std::string prefix = "sorvane-tool " + name + ": ";
    try {
        Arguments arguments = ParseArguments(std::vector<std::string>(words.begin() + 1, words.end()),
                                             command->value_options, command->flag_options);
        if (arguments.help) {
            std::cout << command->usage;
            return 0;
        }
        return command->run(arguments);
    } catch (const UsageError& error) {
        std::cerr << prefix << error.what() << "\n(see \"sorvane-tool " << name << " --help\")\n";
    } catch (const std::exception& error) {
        std::cerr << prefix << error.what() << "\n";
    } catch (const ProgramEnd& end) {
        std::cerr << prefix << "stopped with exit code " << end.exit_code << "\n";
    }
    return 1;
}

} // namespace

} // namespace sorvane::tool

int main(int argc, char** argv) { return sorvane::tool::Run(sorvane::tool::CommandWords(argc, argv)); }
