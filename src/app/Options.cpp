// The option table and its one reading.
#include "app/Options.h"

#include "common/Density.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#ifndef SORVANE_VERSION
#define SORVANE_VERSION "unknown"
#endif

namespace sorvane {

namespace {

constexpr unsigned Linux = static_cast<unsigned>(Platform::Linux);
constexpr unsigned Windows = static_cast<unsigned>(Platform::Windows);
constexpr unsigned Everywhere = Linux | Windows;

std::string Lowercase(std::string_view text)
{
    std::string lower(text);
    for (char& ch : lower)
        ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    return lower;
}

bool StartsWithDigit(std::string_view text) { return !text.empty() && text[0] >= '0' && text[0] <= '9'; }

// A decimal window handle at the start of text, blanks before it passed over; 0 when there is
// none or it does not fit.
std::uintptr_t ReadHandle(std::string_view text)
{
    while (!text.empty() && (text[0] == ' ' || text[0] == '\t'))
        text.remove_prefix(1);
    std::uintptr_t value = 0;
    bool any = false;
    for (char ch : text) {
        if (ch < '0' || ch > '9')
            break;
        const auto digit = static_cast<std::uintptr_t>(ch - '0');
        if (value > (UINTPTR_MAX - digit) / 10)
            return 0;
        value = value * 10 + digit;
        any = true;
    }
    return any ? value : 0;
}

std::string Example(const OptionName& name, std::string_view value)
{
    return name.written + std::string(name.before_value) + std::string(value);
}

std::string TakeFolder(Options& options, const OptionName& name, const std::optional<std::string>& value)
{
    if (!value || value->empty()) {
        options.pictures.folder.reset();
        return name.written + " needs a folder: " + Example(name, "DIR");
    }
    options.pictures.folder = *value;
    return "";
}

std::string TakeSinglePicture(Options& options, const OptionName& name,
                              const std::optional<std::string>& value)
{
    if (!value || value->empty()) {
        options.pictures.single_picture.reset();
        return name.written + " needs a picture: " + Example(name, "FILE");
    }
    options.pictures.single_picture = *value;
    return "";
}

// yes or no, as the settings file writes a switch; nullopt for anything else.
std::optional<bool> ParseYesNo(std::string_view text)
{
    const std::string word = Lowercase(text);
    for (const char* yes : {"yes", "true", "on", "1"})
        if (word == yes)
            return true;
    for (const char* no : {"no", "false", "off", "0"})
        if (word == no)
            return false;
    return std::nullopt;
}

std::string TakeAnyPicture(Options& options, const OptionName& name, const std::optional<std::string>& value)
{
    const std::optional<bool> any = value ? ParseYesNo(*value) : true;
    if (!any)
        return "\"" + *value + "\" is neither yes nor no: " + name.written + " takes yes or no, as in " +
               Example(name, "yes");
    options.pictures.kinds = *any ? PictureKinds::AnyPicture : PictureKinds::DepthBitmaps;
    return "";
}

std::string TakeSpan(Options& options, const OptionName& name, const std::optional<std::string>& value)
{
    const std::optional<bool> span = value ? ParseYesNo(*value) : true;
    if (!span)
        return "\"" + *value + "\" is neither yes nor no: " + name.written + " takes yes or no, as in " +
               Example(name, "yes");
    options.span = *span;
    return "";
}

std::string ScaleUsage(const OptionName& name)
{
    return name.written + " takes " + ScaleRangeText() + " (the display's density over 96 dpi), as in " +
           Example(name, "2");
}

std::string TakeScale(Options& options, const OptionName& name, const std::optional<std::string>& value)
{
    if (!value) {
        options.scale.reset();
        return ScaleUsage(name);
    }
    options.scale = ParseScale(*value);
    if (!options.scale)
        return "\"" + *value + "\" is not a scale: " + ScaleUsage(name);
    return "";
}

// A host window's id without a value is passed over, as a host that names none.
std::string TakeWindowId(Options& options, const OptionName&, const std::optional<std::string>& value)
{
    if (value)
        options.window_id = *value;
    return "";
}

std::string TakeRoot(Options& options, const OptionName&, const std::optional<std::string>&)
{
    options.root = true;
    return "";
}

std::string TakeShow(Options& options, const OptionName&, const std::optional<std::string>&)
{
    options.mode = SaverMode::Show;
    options.window = 0;
    return "";
}

std::string TakeConfigure(Options& options, const OptionName&, const std::optional<std::string>& value)
{
    options.mode = SaverMode::Configure;
    options.window = value ? ReadHandle(*value) : 0;
    return "";
}

// A preview needs the window to draw into; without one, the saver runs as a plain screen saver.
std::string TakePreview(Options& options, const OptionName&, const std::optional<std::string>& value)
{
    options.window = value ? ReadHandle(*value) : 0;
    options.mode = options.window != 0 ? SaverMode::Preview : SaverMode::Show;
    return "";
}

std::string TakeHelp(Options& options, const OptionName&, const std::optional<std::string>&)
{
    options.help = true;
    return "";
}

std::string TakeVersion(Options& options, const OptionName&, const std::optional<std::string>&)
{
    options.version = true;
    return "";
}

using enum OptionValue;

constexpr std::array Table = {
    OptionRow{"s", Windows, Switch, "", false, "run full screen (as with no switch, or one not understood)",
              TakeShow},
    OptionRow{"c", Windows, Handle, "[HWND]", false, "open the settings, owned by the window HWND",
              TakeConfigure},
    OptionRow{"p", Windows, Handle, "HWND", false, "draw the preview into the window HWND", TakePreview},
    OptionRow{"root", Linux, Switch, "", false,
              "draw on the host's window (XSCREENSAVER_WINDOW), else on the root window", TakeRoot},
    OptionRow{"window-id", Linux, Word, "ID", false,
              "draw on the X window ID (decimal, or hexadecimal with 0x)", TakeWindowId},
    OptionRow{"images", Everywhere, Word, "DIR", true,
              "the folder of pictures (default: SorvaneBMP beside the saver)", TakeFolder},
    OptionRow{"image", Everywhere, Word, "FILE", true,
              "one picture for every image cycle, in place of the folder's", TakeSinglePicture},
    OptionRow{"pictures", Everywhere, Switch, "", true,
              "pictures of any kind (PNG, JPEG, GIF, TIFF, BMP), not only depth images", TakeAnyPicture},
    OptionRow{"scale", Everywhere, Word, "S", true,
              "the screen's density over 96 dpi, 0.5 to 4 (default: the desktop's)", TakeScale},
    OptionRow{"span", Everywhere, Switch, "", true,
              "one rain across all the monitors (default: a rain on each monitor)", TakeSpan},
    OptionRow{"help", Everywhere, Switch, "", false, "show this, and end", TakeHelp},
    OptionRow{"h", Everywhere, Switch, "", false, "", TakeHelp},
    OptionRow{"?", Windows, Switch, "", false, "", TakeHelp},
    OptionRow{"version", Everywhere, Switch, "", false, "show the version, and end", TakeVersion},
};

bool On(const OptionRow& row, Platform platform)
{
    return (row.platforms & static_cast<unsigned>(platform)) != 0;
}

struct Match {
    const OptionRow* row = nullptr;
    std::optional<std::string> attached; // a handle written after a colon
};

Match MatchOption(std::string_view word, Platform platform)
{
    if (word.size() > 2 && word.substr(0, 2) == "--")
        word.remove_prefix(2);
    else if (word.size() > 1 && (word[0] == '-' || word[0] == '/'))
        word.remove_prefix(1);
    else
        return {};
    const std::string name = Lowercase(word);
    for (const OptionRow& row : Table)
        if (On(row, platform) && row.name == name)
            return {&row, std::nullopt};
    const std::size_t colon = name.find(':');
    if (colon != std::string::npos)
        for (const OptionRow& row : Table)
            if (On(row, platform) && row.value == Handle && row.name == name.substr(0, colon))
                return {&row, std::string(word.substr(colon + 1))};
    return {};
}

std::string_view ProgramName(Platform platform)
{
    return platform == Platform::Windows ? "sorvane.scr" : "sorvane";
}

// Options are shown as each platform's users write them.
std::string Shown(const OptionRow& row, Platform platform)
{
    std::string shown(1, platform == Platform::Windows ? '/' : '-');
    shown.append(row.name);
    if (!row.value_name.empty())
        shown.append(" ").append(row.value_name);
    return shown;
}

} // namespace

std::span<const OptionRow> OptionTable() { return Table; }

Options ReadOptions(const std::vector<std::string>& words, Platform platform)
{
    Options options;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const Match match = MatchOption(words[i], platform);
        if (!match.row)
            continue;
        const OptionName name{words[i]};
        const bool next = i + 1 < words.size();
        std::optional<std::string> value;
        if (match.row->value == Word && next)
            value = words[++i];
        else if (match.row->value == Handle && match.attached && !match.attached->empty())
            value = match.attached;
        else if (match.row->value == Handle && next && StartsWithDigit(words[i + 1]))
            value = words[++i];
        std::string error = match.row->take(options, name, value);
        if (options.error.empty())
            options.error = std::move(error);
    }
    return options;
}

std::optional<double> ParseScale(std::string_view text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value) ||
        value < SmallestScale || value > LargestScale)
        return std::nullopt;
    return value;
}

std::string UsageLine(Platform platform)
{
    // A terminal's 80 columns; a Windows message box wraps its text itself.
    const std::size_t width = platform == Platform::Windows ? std::string::npos : 79;
    const std::string start = "usage: " + std::string(ProgramName(platform));
    std::string text = start, line = start;
    for (const OptionRow& row : Table) {
        if (!On(row, platform) || row.summary.empty())
            continue;
        std::string item = " [";
        item.append(Shown(row, platform)).append("]");
        if (line.size() + item.size() > width) {
            line.assign(start.size(), ' ');
            text.append("\n").append(line);
        }
        text.append(item);
        line.append(item);
    }
    return text;
}

std::string UsageText(Platform platform)
{
    std::size_t width = 0;
    for (const OptionRow& row : Table)
        if (On(row, platform) && !row.summary.empty())
            width = std::max(width, Shown(row, platform).size());
    std::string text = UsageLine(platform) + "\n\n";
    text += "Columns of green characters fall down the screen, shaped by depth images; a click ends it.\n\n";
    for (const OptionRow& row : Table) {
        if (!On(row, platform) || row.summary.empty())
            continue;
        std::string shown = Shown(row, platform);
        for (const OptionRow& alias : Table)
            if (&alias > &row && On(alias, platform) && alias.take == row.take && alias.summary.empty())
                shown += ", " + Shown(alias, platform).substr(0, 1) + std::string(alias.name);
        // A message box's font is proportional: its tab stops line the summaries up, not spaces.
        const std::string gap = platform == Platform::Windows
                                    ? std::string("\t")
                                    : std::string(std::max(width, shown.size()) + 2 - shown.size(), ' ');
        text.append("  ").append(shown).append(gap).append(row.summary).append("\n");
    }
    text += platform == Platform::Windows ? "\nOptions also start with \"-\" or \"--\", in any letter case, "
                                            "and win over the saved settings.\n"
                                          : "\nOptions also start with \"--\" or \"/\", in any letter case; "
                                            "other arguments are passed over.\n";
    if (platform == Platform::Linux) {
        std::string keys;
        for (const OptionRow& row : Table)
            if (row.settings_key)
                keys.append(keys.empty() ? "" : ", ").append(row.name);
        text.append("The settings file ~/.config/sorvane/sorvane.conf holds \"key = value\" lines\nof ")
            .append(keys)
            .append("; options win over it.\n\"sorvane-tool config\" shows and sets them, and sorvane(6) "
                    "describes the file.\n");
    }
    return text;
}

std::string VersionText(std::string_view program) { return std::string(program) + " " + SORVANE_VERSION; }

} // namespace sorvane
