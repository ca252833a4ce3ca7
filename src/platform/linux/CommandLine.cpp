#include "platform/linux/CommandLine.h"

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

} // namespace

PictureOptions ReadPictureRequest(const std::vector<std::string>& arguments,
                                  const std::string& current_folder, const std::string& home)
{
    PictureOptions options = ReadPictureOptions(arguments);
    if (options.folder) {
        std::string& folder = *options.folder;
        folder = ResolvePath(folder, current_folder, home);
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
    }
    if (options.single_picture)
        options.single_picture = ResolvePath(*options.single_picture, current_folder, home);
    return options;
}

PictureOptions ReadPictureRequest(const std::vector<std::string>& arguments)
{
    std::error_code error;
    std::string current_folder = std::filesystem::current_path(error).string();
    const char* home = std::getenv("HOME");
    return ReadPictureRequest(arguments, error ? std::string() : current_folder, home ? home : "");
}

} // namespace sorvane
