// Trace lines, fields separated by single spaces.
#include "tools/TraceWriter.h"

#include "common/Utf8Path.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace sorvane::tool {

namespace {

// Long runs write millions of lines; a large buffer keeps that from dominating the run.
constexpr std::size_t BufferBytes = 1 << 20;

} // namespace

TraceWriter::TraceWriter(const std::string& path) : path_(path), buffer_(BufferBytes)
{
    file_.rdbuf()->pubsetbuf(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    // By its UTF-8 name: on Windows a name outside the code page would otherwise name no file.
    file_.open(PathFromUtf8(path), std::ios::binary);
    if (!file_)
        throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
}

TraceWriter::~TraceWriter() = default;

void TraceWriter::Finish()
{
    if (finished_)
        return;
    finished_ = true;
    file_.close();
    if (!file_)
        throw std::runtime_error("cannot write " + path_);
}

void TraceWriter::Write(const char* format, ...)
{
    char line[256];
    std::va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    if (length < 0)
        return;
    if (static_cast<std::size_t>(length) < sizeof line) {
        file_.write(line, length);
        return;
    }
    // A long image name: the line again, in room of its size.
    std::vector<char> longer(static_cast<std::size_t>(length) + 1);
    va_start(arguments, format);
    std::vsnprintf(longer.data(), longer.size(), format, arguments);
    va_end(arguments);
    file_.write(longer.data(), length);
}

void TraceWriter::ImageLoaded(const std::string& name, const DepthMap& map)
{
    Write("image %s %d %d\n", name.c_str(), int(map.Width), int(map.Height));
}

void TraceWriter::FrameStarted(long frame) { Write("frame %ld\n", frame); }

void TraceWriter::GlyphStamped(int column, int row, int x, int y, Colour colour, float points, int code)
{
    Write("glyph %d %d %d %d %d %d %d %.6f %d\n", column, row, x, y, RedOf(colour), GreenOf(colour),
          BlueOf(colour), double(points), code);
}

void TraceWriter::EraserStamped(int column, int value, int x, int y, float points)
{
    Write("eraser %d %d %d %d %.6f\n", column, value, x, y, double(points));
}

void TraceWriter::Flashed(Colour colour) { Write("flash %u\n", unsigned(colour)); }

void TraceWriter::FlashWithheld(Colour colour) { Write("withheld %u\n", unsigned(colour)); }

} // namespace sorvane::tool
