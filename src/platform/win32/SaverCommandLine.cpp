// The .scr's command line.
#include "platform/win32/SaverCommandLine.h"

#include <cctype>

namespace sorvane {

namespace {

bool IsBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

bool IsScaleOption(std::string_view word)
{
    if (word.size() >= 2 && word.substr(0, 2) == "--")
        word.remove_prefix(2);
    else if (!word.empty() && (word.front() == '-' || word.front() == '/'))
        word.remove_prefix(1);
    else
        return false;
    constexpr std::string_view Name = "scale";
    if (word.size() != Name.size())
        return false;
    for (std::size_t i = 0; i < Name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(word[i])) != Name[i])
            return false;
    return true;
}

} // namespace

std::vector<std::string> SplitCommandLine(std::string_view command_line)
{
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    bool quoted = false;
    for (char ch : command_line) {
        if (ch == '"') {
            quoted = !quoted;
            in_word = true;
        } else if (IsBlank(ch) && !quoted) {
            if (in_word)
                words.push_back(std::move(word));
            word.clear();
            in_word = false;
        } else {
            word += ch;
            in_word = true;
        }
    }
    if (in_word)
        words.push_back(std::move(word));
    return words;
}

SaverCommandLine ReadSaverCommandLine(std::string_view command_line)
{
    SaverCommandLine result;
    result.pictures = ReadPictureOptions(SplitCommandLine(command_line), OptionSpelling::Windows);
    const std::vector<std::string>& words = result.pictures.others;
    std::vector<std::string> scale_words;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (!IsScaleOption(words[i])) {
            result.switches += (result.switches.empty() ? "" : " ") + words[i];
            continue;
        }
        // The option's value goes with it, even when it is not a number: the request says so.
        scale_words.push_back("-scale");
        if (i + 1 < words.size())
            scale_words.push_back(words[++i]);
    }
    result.scale = ReadScaleRequest(scale_words);
    result.usage_error = !result.scale.error.empty() ? result.scale.error : result.pictures.error;
    return result;
}

std::string_view SkipProgramName(std::string_view command_line)
{
    std::size_t end = 0;
    if (!command_line.empty() && command_line.front() == '"') {
        end = command_line.find('"', 1);
        end = end == std::string_view::npos ? command_line.size() : end + 1;
    } else {
        while (end < command_line.size() && command_line[end] != ' ' && command_line[end] != '\t')
            ++end;
    }
    while (end < command_line.size() && IsBlank(command_line[end]))
        ++end;
    return command_line.substr(end);
}

} // namespace sorvane
