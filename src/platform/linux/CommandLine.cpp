// The Linux saver's options, made absolute against the surroundings.
#include "platform/linux/CommandLine.h"

#include "app/SettingsText.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace sorvane {

namespace {

std::string ResolvePath(std::string text, const std::string& current_folder, const std::string& home)
{
    if (!home.empty() && text[0] == '~' && (text.size() == 1 || text[1] == '/'))
        return home + text.substr(1);
    if (text[0] != '/' && !current_folder.empty())
        return current_folder + (current_folder.back() == '/' ? "" : "/") + text;
    return text;
}

void ResolvePictures(PictureOptions& pictures, const std::string& current_folder, const std::string& home)
{
    if (pictures.folder) {
        std::string& folder = *pictures.folder;
        folder = ResolvePath(folder, current_folder, home);
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
    }
    if (pictures.single_picture)
        pictures.single_picture = ResolvePath(*pictures.single_picture, current_folder, home);
}

} // namespace

Surroundings ProcessSurroundings()
{
    Surroundings surroundings;
    std::error_code error;
    const std::string current_folder = std::filesystem::current_path(error).string();
    if (!error)
        surroundings.current_folder = current_folder;
    if (const char* home = std::getenv("HOME"))
        surroundings.home = home;
    surroundings.xscreensaver_window = std::getenv("XSCREENSAVER_WINDOW");
    surroundings.settings = ReadSettingsFile(UserSettingsFile());
    return surroundings;
}

LinuxOptions ReadLinuxOptions(const std::vector<std::string>& arguments, const Surroundings& surroundings)
{
    Options given = ReadOptions(arguments, Platform::Linux);
    ResolvePictures(given.pictures, surroundings.current_folder, surroundings.home);
    Options settings;
    LinuxOptions linux_options;
    linux_options.settings_error = surroundings.settings.error;
    if (surroundings.settings.text) {
        SettingsRead read = ReadSettingsText(*surroundings.settings.text, surroundings.settings.path);
        ResolvePictures(read.options.pictures, surroundings.home, surroundings.home);
        settings = read.options;
        if (linux_options.settings_error.empty())
            linux_options.settings_error = read.error;
    }
    const Options options = OptionsOverSettings(settings, given);
    linux_options.pictures = options.pictures;
    linux_options.scale = options.scale;
    linux_options.span = options.span.value_or(false);
    linux_options.host = ChooseHostWindow(options.window_id, options.root, surroundings.xscreensaver_window);
    linux_options.help = options.help;
    linux_options.version = options.version;
    linux_options.error = !given.error.empty() ? given.error : linux_options.host.error;
    return linux_options;
}

} // namespace sorvane
