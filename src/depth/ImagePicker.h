// The picker: which image file of the folder the clock chooses at each image cycle, and the
// no-images message when there is none.
#pragma once

#include "common/Random.h"
#include "platform/platform.h"

#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

// The hour and second read from a time-of-day text such as "9:05:59" or "21:05:59": the hour is
// the leading digits, the second the two characters after the last ':'. Parts that do not read
// as numbers count as 0.
struct ClockReading {
    int hours = 0;
    int seconds = 0;
};
ClockReading ReadClock(std::string_view time_text);

// The no-images message for an image folder.
std::string NoImagesMessage(const std::string& image_folder);
// What the output says after that message when the folder holds pictures of other kinds.
std::string PicturesButNoBmpNote(const std::string& image_folder, int pictures);

// Re-seeds the generator from the clock and returns the name (without folder) of the depth image
// for this cycle. With no BMP in the folder it shows the no-images message (and notes the pictures
// of other kinds the folder holds) and ends the program (ProgramEnd with ExitNoImages).
std::string PickImageFile(const std::string& image_folder, Services& services, Random& random);
// The picker's two steps: the seed from the clock's hour times second, and the index of the
// candidate (of count) that a second chooses.
void ReseedFromClock(Services& services, Random& random);
int PickIndex(int seconds, int count);
// The candidates that some second of the clock picks (at most 60 of them), from the one after
// current onwards and round: the order in which later cycles are likely to want them.
std::vector<std::string> PickableAfter(const std::vector<std::string>& candidates,
                                       const std::string& current);

} // namespace sorvane
