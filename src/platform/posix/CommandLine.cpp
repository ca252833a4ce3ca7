#include "platform/posix/CommandLine.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace sorvane {

namespace {

std::string ResolveFolder(std::string text, const std::string& current_folder, const std::string& home)
{
    if (!home.empty() && text[0] == '~' && (text.size() == 1 || text[1] == '/'))
        text = home + text.substr(1);
    else if (text[0] != '/' && !current_folder.empty())
        text = current_folder + (current_folder.back() == '/' ? "" : "/") + text;
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

} // namespace

ImageFolderRequest ReadImageFolderRequest(const std::vector<std::string>& arguments,
                                          const std::string& current_folder, const std::string& home)
{
    ImageFolderRequest request;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] != "-images" && arguments[i] != "--images")
            continue;
        if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
            request.folder.reset();
            request.error = arguments[i] + " needs a folder: " + arguments[i] + " DIR";
            return request;
        }
        request.folder = ResolveFolder(arguments[++i], current_folder, home);
    }
    return request;
}

ImageFolderRequest ReadImageFolderRequest(const std::vector<std::string>& arguments)
{
    std::error_code error;
    std::string current_folder = std::filesystem::current_path(error).string();
    const char* home = std::getenv("HOME");
    return ReadImageFolderRequest(arguments, error ? std::string() : current_folder, home ? home : "");
}

} // namespace sorvane
