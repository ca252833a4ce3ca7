// Keeps a window's glyphs from one run to the next, off the first frame's path: the file is read
// beside the rain once the first frame is shown (reading takes longer than drawing that frame),
// taken in between frames once read, and written back when the window goes if it rendered
// something the file lacks. Used by the canvas window (CanvasForm.h), for all of its panels.
#pragma once

#include "platform/canvas/GlyphCache.h"
#include "platform/canvas/GlyphFile.h"

#include <chrono>
#include <future>
#include <optional>
#include <string>

namespace sorvane {

class GlyphKeeper {
  public:
    explicit GlyphKeeper(GlyphCache& glyphs) : glyphs_(glyphs) {}
    ~GlyphKeeper()
    {
        // A file still being read is taken in first, so that a short run does not write back
        // less than it found. Nothing is lost but time where the file cannot be written.
        try {
            if (reading_.valid())
                TakeRead();
            if (!file_.empty())
                glyphs_.Save(file_);
        } catch (...) {
        }
    }
    GlyphKeeper(const GlyphKeeper&) = delete;
    GlyphKeeper& operator=(const GlyphKeeper&) = delete;

    // The file to keep them in; an empty name keeps nothing.
    void Keep(std::string file) { file_ = std::move(file); }

    // After each frame is shown: starts reading the file the first time, and takes it in once it
    // has been read.
    void AfterFrame()
    {
        if (file_.empty() || taken_)
            return;
        if (!reading_.valid())
            reading_ = std::async(std::launch::async, ReadGlyphFile, file_);
        else if (reading_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            TakeRead();
    }

  private:
    void TakeRead()
    {
        taken_ = true;
        if (std::optional<GlyphFileContent> content = reading_.get())
            glyphs_.Take(std::move(*content));
    }

    GlyphCache& glyphs_;
    std::string file_;
    std::future<std::optional<GlyphFileContent>> reading_;
    bool taken_ = false;
};

} // namespace sorvane
