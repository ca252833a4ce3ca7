// The picture settings as options, read the same on every platform: "-images DIR", "-image FILE"
// and "-pictures".
#include "app/Main.h"

namespace sorvane {

namespace {

enum class Option { None, Folder, SinglePicture, AnyPicture };

Option OptionOf(std::string_view word, OptionSpelling spelling)
{
    if (word.size() > 2 && word.substr(0, 2) == "--")
        word.remove_prefix(2);
    else if (word.size() > 1 &&
             (word.front() == '-' || (spelling == OptionSpelling::Windows && word.front() == '/')))
        word.remove_prefix(1);
    else
        return Option::None;
    std::string name(word);
    if (spelling == OptionSpelling::Windows)
        for (char& ch : name)
            ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    if (name == "images")
        return Option::Folder;
    if (name == "image")
        return Option::SinglePicture;
    if (name == "pictures")
        return Option::AnyPicture;
    return Option::None;
}

} // namespace

PictureOptions ReadPictureOptions(const std::vector<std::string>& arguments, OptionSpelling spelling)
{
    PictureOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const Option option = OptionOf(arguments[i], spelling);
        if (option == Option::None) {
            options.others.push_back(arguments[i]);
            continue;
        }
        if (option == Option::AnyPicture) {
            options.kinds = PictureKinds::AnyPicture;
            continue;
        }
        const bool folder = option == Option::Folder;
        if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
            (folder ? options.folder : options.single_picture).reset();
            options.error = arguments[i] + (folder ? " needs a folder: " : " needs a picture: ") +
                            arguments[i] + (folder ? " DIR" : " FILE");
            return options;
        }
        (folder ? options.folder : options.single_picture) = arguments[++i];
    }
    return options;
}

} // namespace sorvane
