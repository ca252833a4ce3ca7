// The system's folder and file pickers for Form2: IFileOpenDialog where the system has it (Vista
// and later), else the older folder browser and open-file box. Each opens in the folder it is
// given, centred over its owner and inside the work area of the owner's monitor. Paths in and out
// are UTF-8; owner is the HWND the picker is modal to. COM must be initialised on the calling thread.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <optional>
#include <string>

namespace sorvane {

// A folder, starting in start when it exists; nullopt when the user cancels.
std::optional<std::string> PickFolder(std::uintptr_t owner, const std::string& start);

// An existing file, starting in the folder start when it exists, offering the kinds first;
// nullopt when the user cancels.
std::optional<std::string> PickPicture(std::uintptr_t owner, const std::string& start, PictureKinds kinds);

} // namespace sorvane
