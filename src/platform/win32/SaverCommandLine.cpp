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
    std::vector<std::string> words = SplitCommandLine(command_line);
    std::vector<std::string> scale_words;
    SaverCommandLine result;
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
    return result;
}

} // namespace sorvane
