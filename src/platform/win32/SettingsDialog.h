// Form2, the settings dialog that the screen-saver switch /c opens: the stereo path with a folder
// picker, the two check boxes, the single picture with a file picker (only while Single Bitmap is
// checked), Set To Default, OK and Cancel, each with its Alt key. It edits the settings it is
// given; only OK hands them on to be saved, once they name what exists (RefusalOf). Dependencies: user32,
// comctl32's dialog manager, ole32 and shell32 for the pickers (IFileOpenDialog, or the older folder browser
// and open-file box where that is missing).
#pragma once

#include "platform/win32/SaverSettings.h"

#include <cstdint>
#include <functional>
#include <string>

namespace sorvane {

inline constexpr const char* SettingsCaption = "Settings...";

// Saves what the user confirmed with OK; returns an empty text, or why it could not be saved
// (the dialog then says so and stays open).
using SettingsSaver = std::function<std::string(const SaverSettings&)>;

enum class DialogResult {
    Saved,
    Cancelled, // Cancel, Escape or a close: nothing saved
    NotShown,  // the dialog could not be created
};

// Shows Form2 with the settings, modal to owner (an HWND, 0 for none), until the user ends it.
// default_folder is where "%Default%" points, for the folder picker to start in.
DialogResult ShowSettingsDialog(std::uintptr_t owner, const SaverSettings& settings,
                                const std::string& default_folder, const SettingsSaver& save);

} // namespace sorvane
