// Trace lines, fields separated by single spaces.
#include "tools/TraceWriter.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace sorvane::tool {

TraceWriter::TraceWriter(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "wb"))
{
    if (!file_)
        throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
    // Long runs write millions of lines; a large buffer keeps that from dominating the run.
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
}

TraceWriter::~TraceWriter()
{
    if (file_)
        std::fclose(file_);
}

void TraceWriter::Finish()
{
    if (!file_)
        return;
    std::FILE* file = file_;
    file_ = nullptr;
    bool failed = std::ferror(file) != 0;
    failed = std::fclose(file) != 0 || failed;
    if (failed)
        throw std::runtime_error("cannot write " + path_);
}

void TraceWriter::ImageLoaded(const std::string& name, const DepthMap& map)
{
    std::fprintf(file_, "image %s %d %d\n", name.c_str(), int(map.Width), int(map.Height));
}

void TraceWriter::FrameStarted(long frame) { std::fprintf(file_, "frame %ld\n", frame); }

void TraceWriter::GlyphStamped(int column, int row, int x, int y, Colour colour, float points, int code)
{
    std::fprintf(file_, "glyph %d %d %d %d %d %d %d %.6f %d\n", column, row, x, y, RedOf(colour),
                 GreenOf(colour), BlueOf(colour), double(points), code);
}

void TraceWriter::EraserStamped(int column, int value, int x, int y, float points)
{
    std::fprintf(file_, "eraser %d %d %d %d %.6f\n", column, value, x, y, double(points));
}

void TraceWriter::Flashed(Colour colour) { std::fprintf(file_, "flash %u\n", unsigned(colour)); }

void TraceWriter::FlashWithheld(Colour colour) { std::fprintf(file_, "withheld %u\n", unsigned(colour)); }

} // namespace sorvane::tool
