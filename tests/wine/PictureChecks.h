// Checks of the WIC decoder on the pictures that pictures.sh makes: every kind, each orientation
// tag, pictures too large to decode, files that are no pictures, a name outside the code page,
// and the work the saver runs beside the rain; the walk over subfolders, what the depth loader
// says of other kinds, and bad photos passed over.
#pragma once

#include <string>

namespace checks {

// folder: the pictures, as a Windows path in UTF-8.
void RunPictureChecks(const std::string& folder);

} // namespace checks
