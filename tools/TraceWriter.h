// The stamp trace of a headless render: one text line per load, frame, stamp and flash, written
// as the rain runs, so that two runs can be compared byte for byte and stamps checked by hand.
#pragma once

#include "rain/Rain.h"

#include <fstream>
#include <string>
#include <vector>

namespace sorvane::tool {

class TraceWriter : public RainObserver {
  public:
    // Throws std::runtime_error when the file cannot be created.
    explicit TraceWriter(const std::string& path);
    ~TraceWriter() override;
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // Flushes and closes the file; throws std::runtime_error when anything could not be written.
    // Once it has closed the file, whether or not it threw, further calls do nothing.
    void Finish();

    void ImageLoaded(const std::string& name, const DepthMap& map) override;
    void FrameStarted(long frame) override;
    void GlyphStamped(int column, int row, int x, int y, Colour colour, float points, int code) override;
    void EraserStamped(int column, int value, int x, int y, float points) override;
    void Flashed(Colour colour) override;
    void FlashWithheld(Colour colour) override;

  private:
    // One line, printf-style.
    void Write(const char* format, ...) __attribute__((format(printf, 2, 3)));

    std::string path_;
    std::vector<char> buffer_; // before file_, which writes into it until it is closed
    std::ofstream file_;
    bool finished_ = false;
};

} // namespace sorvane::tool
