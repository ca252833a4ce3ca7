// The picker and the BMP loader.
#include "depth/DepthMap.h"

#include "common/Ending.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace sorvane {

namespace {

// The value of the leading decimal digits of text, 0 when it starts with none. Capped so that a
// long run of digits cannot overflow.
int LeadingNumber(std::string_view text)
{
    int value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9')
            break;
        value = std::min(value * 10 + (ch - '0'), 1000000);
    }
    return value;
}

bool IsCandidate(const DirectorySearch& search)
{
    // Hidden names (".", "..", editor and system leftovers) and folders named like images are
    // never candidates: only a file can be loaded.
    return !search.Name().empty() && search.Name().front() != '.' && search.IsFile();
}

[[noreturn]] void NoImages(const std::string& image_folder, Services& services)
{
    services.ShowMessage(NoImagesMessage(image_folder), ProgramTitle);
    throw ProgramEnd{ExitNoImages};
}

[[noreturn]] void Refuse(std::string_view name, const std::string& reason)
{
    throw RunTimeError("cannot load image " + std::string(name) + ": " + reason);
}

} // namespace

ClockReading ReadClock(std::string_view time_text)
{
    ClockReading reading;
    reading.hours = LeadingNumber(time_text.substr(0, time_text.find(':')));
    if (auto last = time_text.rfind(':'); last != std::string_view::npos)
        reading.seconds = LeadingNumber(time_text.substr(last + 1, 2));
    return reading;
}

std::string NoImagesMessage(const std::string& image_folder)
{
    return "No images found, please create folder " + image_folder +
           " and place at least one stereographic grayscale image in 24 bit color bmp format. "
           "must be square ie.. 256X256 pixels";
}

std::string PickImageFile(const std::string& image_folder, Services& services, Random& random)
{
    ClockReading clock = ReadClock(services.TimeOfDayText());
    random.Seed(static_cast<std::int64_t>(clock.hours) * clock.seconds);

    int count = 0;
    if (auto search = services.SearchImages(image_folder)) {
        do {
            count += IsCandidate(*search) ? 1 : 0;
        } while (search->Next());
    }
    if (count == 0)
        NoImages(image_folder, services);

    int seconds = ReadClock(services.TimeOfDayText()).seconds;
    // Both divisions in double precision: with 58 files at second 30 this gives 28, not 29.
    double step = 60.0 / count;
    double position = seconds / step;
    // A clock that reads past 59 seconds, or a folder that lost files since the count, would
    // step past the end; the choice then stays on the last candidate.
    int index = static_cast<int>(std::clamp(std::floor(position), 0.0, double(count - 1)));

    std::string chosen;
    if (auto search = services.SearchImages(image_folder)) {
        int seen = 0;
        do {
            if (!IsCandidate(*search))
                continue;
            chosen = search->Name();
            if (seen++ == index)
                break;
        } while (search->Next());
    }
    if (chosen.empty())
        NoImages(image_folder, services);
    return chosen;
}

DepthMap LoadDepthMapFromMemory(std::span<const std::uint8_t> bytes, std::string_view name)
{
    constexpr std::size_t HeaderSize = 54;
    if (bytes.size() < HeaderSize)
        Refuse(name, "the file is " + std::to_string(bytes.size()) +
                         " bytes long, too short for the 54-byte BMP header");
    if (bytes[19] >= 128)
        Refuse(name, "the width field is too large (high byte " + std::to_string(bytes[19]) + ")");
    if (bytes[23] >= 128)
        Refuse(name, "the height field is too large (high byte " + std::to_string(bytes[23]) +
                         "; images stored top row first are not supported)");

    DepthMap map;
    map.Width = bytes[19] * 256 + bytes[18];
    map.Height = bytes[23] * 256 + bytes[22];
    if (map.Width == 0)
        Refuse(name, "the width is 0");
    if (map.Height == 0)
        Refuse(name, "the height is 0");

    auto rest = bytes.subspan(HeaderSize);
    if (rest.size() % 3 != 0)
        Refuse(name, "the " + std::to_string(rest.size()) +
                         " bytes after the header are not a whole number of 3-byte pixels");
    std::size_t groups = rest.size() / 3;
    std::size_t needed = static_cast<std::size_t>(map.Width) * map.Height;
    if (groups < needed)
        Refuse(name, "it holds " + std::to_string(groups) + " pixels, fewer than " +
                         std::to_string(map.Width) + " x " + std::to_string(map.Height) + " = " +
                         std::to_string(needed));

    // Gray levels in reverse group order, written from the back so the build stays linear.
    map.Pixels.resize(groups);
    const std::uint8_t* group = rest.data();
    for (std::size_t i = groups; i-- > 0; group += 3)
        map.Pixels[i] = static_cast<std::uint8_t>((group[0] + group[1] + group[2]) / 3);
    return map;
}

DepthMap LoadDepthMap(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        Refuse(path, "the file cannot be opened");
    // The size from the file system, not from seeking: a folder opens on some systems and
    // then claims any length.
    std::error_code error;
    std::uintmax_t length = std::filesystem::file_size(path, error);
    if (error)
        Refuse(path, "the file cannot be read (" + error.message() + ")");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(length)))
        Refuse(path, "the file cannot be read");
    return LoadDepthMapFromMemory(bytes, path);
}

} // namespace sorvane
