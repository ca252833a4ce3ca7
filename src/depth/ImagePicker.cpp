// The picker: the clock re-seeds the generator and chooses the image file of each cycle.
#include "depth/ImagePicker.h"
#include "depth/DepthMap.h"
#include "platform/platform.h"

#include "common/Ending.h"
#include "depth/PicturePicker.h"

#include <algorithm>
#include <cmath>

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
    // The message stays as it always was; a folder of photos gets the way to show them after it.
    if (const std::size_t pictures = ListPictures(image_folder, services).size())
        services.Note(PicturesButNoBmpNote(image_folder, static_cast<int>(pictures)));
    throw ProgramEnd{ExitNoImages};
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

std::string PicturesButNoBmpNote(const std::string& image_folder, int pictures)
{
    return image_folder + " holds " + std::to_string(pictures) + (pictures == 1 ? " picture" : " pictures") +
           " (in it or its subfolders) but no BMP of its own; " + PicturesModeHint;
}

void ReseedFromClock(Services& services, Random& random)
{
    ClockReading clock = ReadClock(services.TimeOfDayText());
    random.Seed(static_cast<std::int64_t>(clock.hours) * clock.seconds);
}

int PickIndex(int seconds, int count)
{
    // Both divisions in double precision: with 58 files at second 30 this gives 28, not 29.
    double step = 60.0 / count;
    double position = seconds / step;
    // A clock that reads past 59 seconds, or a folder that lost files since the count, would
    // step past the end; the choice then stays on the last candidate.
    return static_cast<int>(std::clamp(std::floor(position), 0.0, double(count - 1)));
}

std::vector<std::string> PickableAfter(const std::vector<std::string>& candidates, const std::string& current)
{
    const int count = static_cast<int>(candidates.size());
    std::vector<bool> pickable(candidates.size(), false);
    for (int second = 0; second < 60 && count > 0; ++second)
        pickable[static_cast<std::size_t>(PickIndex(second, count))] = true;
    const auto at = std::find(candidates.begin(), candidates.end(), current);
    const std::size_t start =
        at == candidates.end() ? 0 : static_cast<std::size_t>(at - candidates.begin()) + 1;
    std::vector<std::string> ordered;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        const std::size_t i = (start + k) % candidates.size();
        if (pickable[i])
            ordered.push_back(candidates[i]);
    }
    return ordered;
}

std::string PickImageFile(const std::string& image_folder, Services& services, Random& random)
{
    ReseedFromClock(services, random);

    int count = 0;
    if (auto search = services.SearchImages(image_folder, PictureKinds::DepthBitmaps)) {
        do
            count += IsCandidate(*search) ? 1 : 0;
        while (search->Next());
    }
    if (count == 0)
        NoImages(image_folder, services);

    int index = PickIndex(ReadClock(services.TimeOfDayText()).seconds, count);

    std::string chosen;
    if (auto search = services.SearchImages(image_folder, PictureKinds::DepthBitmaps)) {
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

} // namespace sorvane
