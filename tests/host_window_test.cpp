// Which window the Linux saver is asked to draw into: the id's forms, and how the command line
// and XSCREENSAVER_WINDOW combine.
#include "platform/linux/CommandLine.h"
#include "platform/x11/HostWindow.h"

#include <gtest/gtest.h>

#include <climits>

namespace sorvane {
namespace {

TEST(ParseWindowId, ReadsHexAndDecimalAndRefusesAnythingElse)
{
    static_assert(sizeof(std::uintptr_t) == 8, "the largest ids below are 64-bit");
    struct Case {
        const char* text;
        std::optional<std::uintptr_t> id;
    } cases[] = {
        {"0x2a00007", 0x2a00007},
        {"0X2A00007", 0x2a00007},
        {"44040199", 44040199},
        {"7", 7},
        {"0xffffffffffffffff", UINTPTR_MAX},
        {"18446744073709551615", UINTPTR_MAX},
        // Refused.
        {"", std::nullopt},
        {"0", std::nullopt},   // no window has id 0
        {"0x0", std::nullopt}, // nor in hex
        {"017", std::nullopt}, // would read as octal
        {"08", std::nullopt},
        {"0x", std::nullopt},
        {"x2a", std::nullopt},
        {"2a", std::nullopt},
        {"12abc", std::nullopt},
        {"0x2g", std::nullopt},
        {"junk", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {"-0x5", std::nullopt},
        {" 12", std::nullopt},
        {"\t12", std::nullopt},
        {"\n12", std::nullopt},
        {"12 ", std::nullopt},
        {"18446744073709551616", std::nullopt}, // one past the largest
        {"0x10000000000000000", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseWindowId(c.text), c.id) << '"' << c.text << '"';
}

TEST(ChooseHostWindow, TheOptionWinsOverTheVariableWhichWinsOverRoot)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* variable; // XSCREENSAVER_WINDOW, nullptr when unset
        bool root;
        std::optional<std::uintptr_t> id;
        const char* error_mentions; // nullptr: no error
    } cases[] = {
        {{}, nullptr, false, std::nullopt, nullptr}, // a window of its own
        {{}, "", false, std::nullopt, nullptr},
        {{"-mono", "-fps"}, nullptr, false, std::nullopt, nullptr},
        {{}, "0x2a", false, 42, nullptr},
        {{}, "43", false, 43, nullptr},
        {{"-window-id", "0x30"}, nullptr, false, 48, nullptr},
        {{"--window-id", "77"}, nullptr, false, 77, nullptr},
        {{"-window-id", "0x30"}, "0x2a", false, 48, nullptr},
        {{"-window-id", "0x30"}, "junk", false, 48, nullptr},
        {{"-window-id", "0x30", "-window-id", "0x31"}, nullptr, false, 49, nullptr},
        {{"-root"}, nullptr, true, std::nullopt, nullptr},
        {{"--root"}, "", true, std::nullopt, nullptr},
        {{"/Root"}, "", true, std::nullopt, nullptr},
        {{"-WINDOW-ID", "0x30"}, "0x2a", false, 48, nullptr},
        {{"-root"}, "0x2a", false, 42, nullptr},
        {{"-root", "-window-id", "0x30"}, nullptr, false, 48, nullptr},
        {{"-window-id", "0x30", "-root"}, "0x2a", false, 48, nullptr},
        {{"-window-id"}, "0x2a", false, 42, nullptr}, // no value: the option is ignored
        {{"-window-id", "junk"}, nullptr, false, std::nullopt, "\"junk\""},
        {{"-window-id", "junk"}, "0x2a", false, std::nullopt, "\"junk\""},
        {{"-window-id", "017"}, nullptr, false, std::nullopt, "\"017\""},
        {{}, "garbage", false, std::nullopt, "\"garbage\""},
        {{"-root"}, "0", false, std::nullopt, "\"0\""},
    };
    for (const auto& c : cases) {
        std::string label;
        for (const auto& argument : c.arguments)
            label += argument + " ";
        label += "with XSCREENSAVER_WINDOW=" + std::string(c.variable ? c.variable : "(unset)");

        HostWindowChoice choice = ReadLinuxOptions(c.arguments, {"/", "/root", c.variable}).host;
        EXPECT_EQ(choice.root, c.root) << label;
        EXPECT_EQ(choice.window_id, c.id) << label;
        if (c.error_mentions)
            EXPECT_NE(choice.error.find(c.error_mentions), std::string::npos)
                << label << ": " << choice.error;
        else
            EXPECT_EQ(choice.error, "") << label;
    }
}

} // namespace
} // namespace sorvane
