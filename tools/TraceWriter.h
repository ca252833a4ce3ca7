// The stamp trace of a headless render: one text line per load, frame, stamp and flash, written
// as the rain runs, so that two runs can be compared byte for byte and stamps checked by hand.
#pragma once

#include "rain/Rain.h"

#include <cstdio>
#include <string>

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
    std::string path_;
    std::FILE* file_ = nullptr;
};

} // namespace sorvane::tool
