// The settings file's text, read and changed line by line.
#include "app/SettingsText.h"

#include <algorithm>
#include <initializer_list>

namespace sorvane {

namespace {

constexpr std::string_view Blanks = " \t\r";

// The parts one after the other. GCC 12 warns of an overlap that cannot happen when a literal is
// added to a string (-Wrestrict); appending does not warn.
std::string Join(std::initializer_list<std::string_view> parts)
{
    std::string text;
    for (std::string_view part : parts)
        text.append(part);
    return text;
}

std::string_view Trim(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

std::string Lowercase(std::string_view text)
{
    std::string lower(text);
    for (char& ch : lower)
        ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    return lower;
}

const OptionRow* SettingsRow(std::string_view key)
{
    const std::string name = Lowercase(key);
    for (const OptionRow& row : OptionTable())
        if (row.settings_key && row.name == name)
            return &row;
    return nullptr;
}

std::string SettingsKeys()
{
    std::vector<std::string_view> keys;
    for (const OptionRow& row : OptionTable())
        if (row.settings_key)
            keys.push_back(row.name);
    std::string text;
    for (std::size_t i = 0; i < keys.size(); ++i)
        text.append(i == 0 ? "" : i + 1 == keys.size() ? " and " : ", ").append(keys[i]);
    return text;
}

// The text's lines, without their line ends.
std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

bool SaysNothing(std::string_view line)
{
    const std::string_view trimmed = Trim(line);
    return trimmed.empty() || trimmed.front() == '#';
}

// A value as the file holds it: in double quotes where blanks at its ends, or quotes around it,
// would otherwise be lost.
std::string Written(const std::string& value)
{
    const bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
    if (quoted || Trim(value).size() != value.size())
        return std::string(1, '"').append(value).append(1, '"');
    return value;
}

} // namespace

SettingsRead ReadSettingsText(std::string_view text, std::string_view file_name)
{
    SettingsRead read;
    const auto fail = [&](int line, const std::string& what) {
        read.error = Join({file_name, ":", std::to_string(line), ": ", what});
        return read;
    };
    if (text.size() > LargestSettingsText)
        return fail(1, Join({"the file is larger than ", std::to_string(LargestSettingsText / 1024),
                             " KB, which no settings file is"}));
    // A byte order mark, as some editors write at the start of a UTF-8 file.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    const std::vector<std::string_view> lines = Lines(text);
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const int number = static_cast<int>(index) + 1;
        if (SaysNothing(lines[index]))
            continue;
        const std::string_view line = Trim(lines[index]);
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return fail(number, Join({"\"", line, "\" is not \"key = value\" (the keys are ", SettingsKeys(),
                                      "; a comment starts with #)"}));
        const std::string_view key = Trim(line.substr(0, equals));
        std::string_view value = Trim(line.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        const OptionRow* row = SettingsRow(key);
        if (!row)
            return fail(number,
                        Join({"\"", key, "\" is not a setting (the settings are ", SettingsKeys(), ")"}));
        for (const SettingsEntry& entry : read.entries)
            if (entry.key == row->name)
                return fail(number,
                            Join({row->name, " is set on line ", std::to_string(entry.line), " already"}));
        read.entries.push_back({std::string(row->name), std::string(value), number});
        if (value.empty())
            continue;
        const std::string error =
            row->take(read.options, {std::string(row->name), " = "}, std::string(value));
        if (!error.empty())
            return fail(number, error);
    }
    return read;
}

std::string ChangeSettingsText(std::string_view text,
                               const std::vector<std::pair<std::string, std::string>>& changes)
{
    // The last change of a key is the one that counts.
    std::vector<std::pair<std::string, std::string>> last;
    for (const auto& change : changes) {
        std::erase_if(last, [&](const auto& earlier) { return earlier.first == change.first; });
        last.push_back(change);
    }
    const auto line_of = [](const std::pair<std::string, std::string>& change) {
        return Join({change.first, " = ", Written(change.second)});
    };
    std::vector<std::string> lines;
    for (std::string_view line : Lines(text))
        lines.emplace_back(line);
    std::vector<bool> keep(lines.size(), true);
    for (const SettingsEntry& entry : ReadSettingsText(text, "").entries) {
        const auto change =
            std::find_if(last.begin(), last.end(), [&](const auto& c) { return c.first == entry.key; });
        if (change == last.end())
            continue;
        const auto index = static_cast<std::size_t>(entry.line - 1);
        keep[index] = !change->second.empty();
        lines[index] = line_of(*change);
        last.erase(change);
    }
    std::string changed;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (keep[i])
            changed.append(lines[i]).append("\n");
    for (const auto& change : last)
        if (!change.second.empty())
            changed.append(line_of(change)).append("\n");
    return changed;
}

std::string DescribeSettings(const std::vector<SettingsEntry>& entries)
{
    std::string text;
    for (const OptionRow& row : OptionTable()) {
        if (!row.settings_key)
            continue;
        const SettingsEntry* set = nullptr;
        for (const SettingsEntry& entry : entries)
            if (entry.key == row.name && !entry.value.empty())
                set = &entry;
        if (set)
            text.append(row.name).append(" = ").append(Written(set->value)).append("\n");
        else
            text.append("# ").append(row.name).append(" is not set: ").append(row.summary).append("\n");
    }
    return text;
}

Options OptionsOverSettings(const Options& settings, const Options& command_line)
{
    Options options = command_line;
    PictureOptions& pictures = options.pictures;
    if (!pictures.folder)
        pictures.folder = settings.pictures.folder;
    if (!pictures.single_picture && !command_line.pictures.folder)
        pictures.single_picture = settings.pictures.single_picture;
    if (!pictures.kinds)
        pictures.kinds = settings.pictures.kinds;
    if (!options.scale)
        options.scale = settings.scale;
    if (!options.span)
        options.span = settings.span;
    return options;
}

} // namespace sorvane
