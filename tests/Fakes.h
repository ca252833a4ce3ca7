// Test doubles: a window that records what the rain asks of it, one that keeps nothing, work on a
// thread, and services with a listing, a clock and messages held in memory.
#pragma once

#include "common/Ending.h"
#include "depth/DepthMap.h"
#include "platform/platform.h"
#include "platform/posix/PosixServices.h"

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace sorvane::testing {

// Stands in for the window and the system, so that a test can run the drawing code or the whole
// program in memory and then read back what was asked of it. The window appends its show, drawing
// and event calls to one list, in order. The services answer from public fields that the test
// fills first, and count or collect the requests made of them. A run can be ended from inside
// either: the window's event hook may throw, and the services throw at a chosen pause.
struct Call {
    Call(std::string what_, double value_ = 0, int x_ = 0, int y_ = 0, std::string text_ = {})
        : what(std::move(what_)), value(value_), x(x_), y(y_), text(std::move(text_))
    {
    }
    // Compares all five fields, so an expected Call must leave at their defaults the fields its
    // kind does not use.
    bool operator==(const Call&) const = default;

    // Only "text" fills x, y and text; "fore", "size", "back" and "mode" fill value alone, and the
    // rest carry nothing more.
    std::string what; // "show", "maximize", "fore", "size", "back", "mode", "text", "events"
    double value;
    int x;
    int y;
    std::string text;
};

class RecordingForm : public Form1 {
  public:
    RecordingForm(int width_pixels, int height_pixels) : width_(width_pixels), height_(height_pixels) {}
    // As a monitor set to another resolution.
    void Resize(int width_pixels, int height_pixels)
    {
        width_ = width_pixels;
        height_ = height_pixels;
    }

    std::vector<Call> calls;
    std::function<void()> on_events; // runs inside DoEvents: a click throws from here

    void Show() override { calls.push_back({"show"}); }
    void Maximize() override { calls.push_back({"maximize"}); }
    // The size goes out in twips: the constructor's pixels times TwipsPerPixel.
    float Width() const override { return float(width_ * TwipsPerPixel); }
    float Height() const override { return float(height_ * TwipsPerPixel); }
    void SetForeColor(Colour colour) override { calls.push_back({"fore", double(colour)}); }
    void SetFontSize(float points) override { calls.push_back({"size", points}); }
    void SetBackColor(Colour colour) override { calls.push_back({"back", double(colour)}); }
    bool SetBkMode(int mode) override
    {
        calls.push_back({"mode", double(mode)});
        // A mode such as GlyphBkMode (13) is recorded above but answered with false, since it is
        // neither of the two.
        return mode == Transparent || mode == Opaque;
    }
    bool TextOutA(int x, int y, std::string_view text) override
    {
        calls.push_back({"text", 0, x, y, std::string(text)});
        return true;
    }
    void DoEvents() override
    {
        // Recorded before the hook runs, so a click that throws still leaves its "events" entry as
        // the last call.
        calls.push_back({"events"});
        if (on_events)
            on_events();
    }

    std::vector<Call> Texts() const
    {
        std::vector<Call> texts;
        for (const auto& call : calls)
            if (call.what == "text")
                texts.push_back(call);
        return texts;
    }

  private:
    int width_;
    int height_;
};

// A window of the given size in pixels that keeps nothing: long runs would fill a recording one.
class QuietForm : public Form1 {
  public:
    QuietForm(int width_pixels, int height_pixels) : width_(width_pixels), height_(height_pixels) {}
    void Show() override {}
    void Maximize() override {}
    float Width() const override { return static_cast<float>(width_) * TwipsPerPixel; }
    float Height() const override { return static_cast<float>(height_) * TwipsPerPixel; }
    void SetForeColor(Colour) override {}
    void SetFontSize(float) override {}
    void SetBackColor(Colour) override {}
    bool SetBkMode(int) override { return true; }
    bool TextOutA(int, int, std::string_view) override { return true; }
    void DoEvents() override {}

  private:
    int width_;
    int height_;
};

// Work on a thread of its own, joined when the work is let go, as the saver's is.
class ThreadWork : public BackgroundWork {
  public:
    explicit ThreadWork(std::function<void()> work) : thread_(std::move(work)) {}
    ~ThreadWork() override { thread_.join(); }

  private:
    std::thread thread_;
};

class FakeServices : public Services {
  public:
    std::string executable_folder = "/opt/sorvane";
    char separator = '/';
    bool folder_exists = true;
    std::vector<FolderEntry> entries;
    std::deque<std::string> times; // one per TimeOfDayText call; the last one repeats
    std::vector<std::string> messages;
    std::vector<std::string> captions;
    std::vector<std::string> errors;
    std::vector<std::string> notes;
    int pauses = 0;
    int pause_limit = 0; // end the program after this many pauses (0: never)
    int searches = 0;
    // The pictures DecodePicture gives, by path, and how often it was called (from any thread).
    std::map<std::string, RgbaPicture> pictures;
    std::atomic<int> decodes{0};
    std::function<void(const PictureRequest&)> on_decode; // runs first in every DecodePicture
    // Runs background work; none by default.
    std::function<std::unique_ptr<BackgroundWork>(std::function<void()>)> background;

    std::string ExecutableFolder() override { return executable_folder; }
    char PathSeparator() const override { return separator; }
    std::unique_ptr<DirectorySearch> SearchImages(const std::string&, PictureKinds kinds) override
    {
        ++searches;
        if (!folder_exists)
            return nullptr;
        std::vector<FolderEntry> listed;
        for (const auto& entry : entries)
            if (IsImageName(entry.name, kinds))
                listed.push_back(entry);
        return SearchListing(listed);
    }
    RgbaPicture DecodePicture(const PictureRequest& request) override
    {
        ++decodes;
        if (on_decode)
            on_decode(request);
        auto found = pictures.find(request.path);
        if (found == pictures.end())
            throw RunTimeError(CannotLoadImage(request.path, "no such picture"));
        return found->second;
    }
    std::unique_ptr<BackgroundWork> StartInBackground(std::function<void()> work) override
    {
        if (!background)
            return nullptr;
        return background(std::move(work));
    }
    std::string TimeOfDayText() override
    {
        if (times.empty())
            return "12:00:00";
        std::string time = times.front();
        if (times.size() > 1)
            times.pop_front();
        return time;
    }
    void ShowMessage(const std::string& text, const std::string& caption) override
    {
        messages.push_back(text);
        captions.push_back(caption);
    }
    void ReportRunTimeError(const std::string& text) override { errors.push_back(text); }
    void Note(const std::string& text) override { notes.push_back(text); }
    void Pause(int) override
    {
        if (++pauses == pause_limit)
            throw ProgramEnd{ExitClean};
    }

    void AddFiles(int count)
    {
        // Adds listing entries only, img000.bmp onwards, and writes no file. Each call starts
        // again at 0, so a second call repeats names.
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "img%03d.bmp", i);
            entries.push_back({name, true});
        }
    }
};

// A map of the given size whose gray levels are all `gray`.
inline DepthMap FlatMap(int width, int height, int gray)
{
    DepthMap map;
    map.Width = width;
    map.Height = height;
    // The level is cut to 8 bits, so gray should be 0 to 255; 256 would become 0.
    map.Pixels.assign(std::size_t(width) * height, std::uint8_t(gray));
    return map;
}

} // namespace sorvane::testing
