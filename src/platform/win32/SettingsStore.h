// The settings kept per user in the registry, under HKEY_CURRENT_USER (no administrator rights
// needed): the check boxes as DWORDs, the stereo path and the picture as text, written with
// the wide calls so that any path comes back as it went in.
#pragma once

#include "platform/win32/SaverSettings.h"

#include <string>

namespace sorvane {

// The key under HKEY_CURRENT_USER that the saver uses; checks pass a scratch key of their own.
inline constexpr const char* SettingsKey = "Software\\Sorvane";

// What is saved, each value that is missing or of another type taken from the defaults: with
// nothing saved, the defaults.
SaverSettings LoadSettings(const std::string& key = SettingsKey);

// Writes every value; returns an empty text, or why they could not be written.
std::string SaveSettings(const SaverSettings& settings, const std::string& key = SettingsKey);

// A path with its %VARIABLES% expanded from the environment; a variable that is not set stays as
// written.
std::string ExpandVariables(const std::string& text);

// A path given on the command line as the one to use: %VARIABLES% expanded, and relative to the
// current folder made absolute.
std::string ResolveOptionPath(const std::string& path);

} // namespace sorvane
