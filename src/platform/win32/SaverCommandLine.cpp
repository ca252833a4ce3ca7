// The .scr's command line, as words.
#include "platform/win32/SaverCommandLine.h"

namespace sorvane {

namespace {

bool IsBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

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
