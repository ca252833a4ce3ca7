// sorvane-tool run as a separate process, as a user runs it: the fixture that runs it in a folder
// of its own and the readers of what it writes.
#pragma once

#include "tests/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace sorvane::tool_testing {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct Outcome {
    int exit_code = -1;
    std::string out;
    std::string err;
};

inline Bytes ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline std::string ReadText(const fs::path& path)
{
    Bytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

inline void WriteBytes(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::string Quote(const std::string& word)
{
    std::string quoted = "'";
    for (char ch : word)
        quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return quoted + "'";
}

class ToolTest : public ::testing::Test {
  protected:
    Outcome Tool(const std::vector<std::string>& arguments)
    {
        std::string command = Quote(SORVANE_TOOL);
        for (const auto& argument : arguments)
            command.append(" ").append(Quote(argument));
        command.append(" >").append(Quote((dir / "stdout").string()));
        command.append(" 2>").append(Quote((dir / "stderr").string()));
        int status = std::system(command.c_str());
        Outcome outcome;
        outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        outcome.out = ReadText(dir / "stdout");
        outcome.err = ReadText(dir / "stderr");
        return outcome;
    }

    std::string Path(const std::string& name) const { return (dir / name).string(); }

    sorvane::testing::TempFolder folder{"sorvane-tool-test"};
    const fs::path& dir = folder.Path();
};

struct Pgm {
    int width = 0;
    int height = 0;
    Bytes levels;
};

inline Pgm ReadPgm(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    Pgm pgm;
    in >> magic >> pgm.width >> pgm.height >> maximum;
    in.get();
    EXPECT_EQ(magic, "P5");
    EXPECT_EQ(maximum, 255);
    pgm.levels.resize(std::size_t(pgm.width) * pgm.height);
    in.read(reinterpret_cast<char*>(pgm.levels.data()), std::streamsize(pgm.levels.size()));
    EXPECT_EQ(in.gcount(), std::streamsize(pgm.levels.size()));
    return pgm;
}

} // namespace sorvane::tool_testing
