// The seam between the portable core and the operating system: the screen window with its
// device context (Form1), and the services the core asks of the system. The core includes
// this header and nothing platform-specific; each back end under platform/ fills it in.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

// What both sides of the seam agree on.

// The window's width and height are in twips; the rain takes a screen pixel to be this many,
// whatever the screen's real density.
inline constexpr int TwipsPerPixel = 15;

// The caption of the program's message boxes and the name the system lists it under.
inline constexpr const char* ProgramTitle = "Sorvane";

// What the settings switch answers: there are no settings.
inline constexpr const char* NoSettingsMessage = "No settings available - yet....";

// A colour number: 0x00BBGGRR, red in the low byte.
using Colour = std::uint32_t;

constexpr Colour Rgb(int red, int green, int blue)
{
    return static_cast<Colour>(red) | (static_cast<Colour>(green) << 8) | (static_cast<Colour>(blue) << 16);
}
constexpr int RedOf(Colour colour) { return colour & 0xFF; }
constexpr int GreenOf(Colour colour) { return (colour >> 8) & 0xFF; }
constexpr int BlueOf(Colour colour) { return (colour >> 16) & 0xFF; }

// Text background modes of the device context. Any other value is refused and changes nothing.
enum BackgroundMode : int {
    Transparent = 1,
    Opaque = 2,
};

// The one screen window, as the rain uses it. Sizes are in twips; drawing calls go to the
// window's device context, which keeps its text colour, font and background between calls.
class Form1 {
  public:
    virtual ~Form1() = default;

    virtual void Show() = 0;
    virtual void Maximize() = 0;
    virtual float Width() const = 0;
    virtual float Height() const = 0;
    virtual void SetForeColor(Colour colour) = 0;
    virtual void SetFontSize(float points) = 0;
    // Repaints the whole window in the colour, which also becomes the colour that opaque
    // text fills its cell with.
    virtual void SetBackColor(Colour colour) = 0;
    // Returns false, changing nothing, for a value that is not a BackgroundMode.
    virtual bool SetBkMode(int mode) = 0;
    // Draws Windows-1252 text with the cell's top-left corner at (x, y) pixels.
    virtual bool TextOutA(int x, int y, std::string_view text) = 0;
    // Runs every pending event; a click (or the system closing the window) ends the program
    // from here by throwing ProgramEnd.
    virtual void DoEvents() = 0;
};

// One screen of several: a monitor with a rain of its own, or the one window over them all. The
// id names the screen for as long as it lasts, and no other after it.
struct Screen {
    std::uint64_t id = 0;
    Form1* form = nullptr;
};

// The screens a back end covers, each showing a rain of its own, all moved by one loop at one pace.
// Their windows are shown, and take their events, together: the screens' own Show, Maximize and
// DoEvents are not called.
class ScreenSet {
  public:
    virtual ~ScreenSet() = default;

    // Opens every screen there is, maximized.
    virtual void Show() = 0;
    // The screens as they stand, in a stable order. Each form stays valid until the next DoEvents.
    virtual std::vector<Screen> Screens() = 0;
    // Runs every pending event of every screen, after showing what changed on each; a click on any
    // ends the program from here by throwing ProgramEnd. Screens may come and go in here. While
    // there is no screen at all, it waits, at no cost, until one comes or the program is ended.
    virtual void DoEvents() = 0;
};

// The one window of a single screen, as a set of one screen.
class SingleScreen : public ScreenSet {
  public:
    explicit SingleScreen(Form1& form) : form_(form) {}

    void Show() override
    {
        form_.Show();
        form_.Maximize();
    }
    std::vector<Screen> Screens() override { return {Screen{1, &form_}}; }
    void DoEvents() override { form_.DoEvents(); }

  private:
    Form1& form_;
};

// Which files of an image folder count, and how they are read.
enum class PictureKinds {
    DepthBitmaps, // "*.bmp", the 24-bit BMPs the depth loader reads
    AnyPicture,   // pictures the platform decodes, each converted to a depth image on load
};

// Whether a file name ends in an extension the kinds take, letter case aside: ".bmp" for
// DepthBitmaps; ".bmp", ".png", ".jpg", ".jpeg", ".gif", ".tif", ".tiff", ".heic" and ".heif" for
// AnyPicture.
inline bool IsImageName(std::string_view name, PictureKinds kinds)
{
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    std::string extension(name.substr(dot + 1));
    for (char& ch : extension)
        ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    if (kinds == PictureKinds::DepthBitmaps)
        return extension == "bmp";
    for (const char* taken : {"bmp", "png", "jpg", "jpeg", "gif", "tif", "tiff", "heic", "heif"})
        if (extension == taken)
            return true;
    return false;
}

// A decoded picture: 8-bit red, green, blue and alpha per pixel, top row first, turned upright by
// its own orientation tag.
struct RgbaPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // width * height * 4 bytes
};

// The most pixels a picture may have to be decoded at all: 64 megapixels (8192 x 8192) keeps the
// photos of today's cameras and phones (24, 48, 50 megapixels) and refuses what would take
// gigabytes, such as 20,000 x 20,000. Checked from the picture's header, before any pixel.
inline constexpr std::int64_t LargestPicturePixels = 8192LL * 8192LL;
// The longest picture file that is read at all: its header is read from the whole file in memory.
inline constexpr std::uint64_t LargestPictureFileBytes = 1024ULL << 20;

// The text of a run-time error about an image file, the same for every loader and decoder.
inline std::string CannotLoadImage(std::string_view path, std::string_view reason)
{
    return "cannot load image " + std::string(path) + ": " + std::string(reason);
}

// How a user of this platform asks for pictures of any kind, for the messages that point there.
#ifdef _WIN32
inline constexpr const char* PicturesModeHint =
    "to show pictures of any kind, clear \"Use Greyscale Bitmap\" in the saver's settings";
#else
inline constexpr const char* PicturesModeHint = "to show pictures of any kind, run the saver with -pictures";
#endif

// The reason a decoder gives for a picture above LargestPicturePixels.
inline std::string TooLargeReason(std::int64_t width, std::int64_t height)
{
    return "the picture is " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels, more than the 64 megapixels (8192 x 8192) that are decoded";
}

// Which image of a picture file is wanted: the picture, or the auxiliary depth image that a HEIF
// file carries beside it (near bright, upright as the picture is). Depth maps in a JPEG's own
// metadata are found by the core and decoded from memory.
enum class PictureLayer {
    Picture,
    Depth,
};

struct PictureRequest {
    std::string path;
    // The picture may come back reduced by a factor its codec decodes at directly (JPEG's 1/2, 1/4,
    // 1/8), but never with its shorter side below this, nor below what it has.
    int least_side = 1;
    // Set to true when the result is no longer wanted: a long decode may then stop early and
    // return an empty picture.
    const std::atomic<bool>* abandoned = nullptr;
    PictureLayer layer = PictureLayer::Picture;
};

// Work the core runs beside the rain. Destroying the handle returns once the work has returned.
class BackgroundWork {
  public:
    virtual ~BackgroundWork() = default;
};

// One open directory search for the images of a folder, standing on one entry. Destroying it
// closes the search.
class DirectorySearch {
  public:
    virtual ~DirectorySearch() = default;

    virtual std::string_view Name() const = 0;
    // False for folders and anything else that cannot be read as an image file.
    virtual bool IsFile() const = 0;
    // Steps to the next matching entry; false when there is none (the search stays put).
    virtual bool Next() = 0;
};

class Services {
  public:
    virtual ~Services() = default;

    // The folder that holds the running executable, without a trailing separator unless it
    // is a root.
    virtual std::string ExecutableFolder() = 0;
    virtual char PathSeparator() const = 0;
    // Starts a search for entries whose names the kinds take (IsImageName; "*.bmp" for
    // DepthBitmaps); nullptr when nothing matches or the folder cannot be searched.
    virtual std::unique_ptr<DirectorySearch> SearchImages(const std::string& folder, PictureKinds kinds) = 0;
    // Reads a picture of any kind the platform decodes, upright. Refuses one of more than
    // LargestPicturePixels before decoding any pixel. Throws RunTimeError with CannotLoadImage's
    // text naming the file and the reason. Keeps no state: it may run in background work while
    // the rain goes on.
    virtual RgbaPicture DecodePicture(const PictureRequest& request) = 0;
    // The same of a picture held in memory (a depth map that a photo carries); request.path names
    // it in errors. Where a platform has no such decoder it refuses, and the photo rains from its
    // gray level.
    virtual RgbaPicture DecodePictureBytes(std::span<const std::uint8_t> bytes, const PictureRequest& request)
    {
        (void)bytes;
        throw std::runtime_error(CannotLoadImage(request.path, "pictures in memory are not decoded here"));
    }
    // Runs work on a thread of its own; nullptr where there is none, and the core then does the
    // work itself when it needs the result.
    virtual std::unique_ptr<BackgroundWork> StartInBackground(std::function<void()> work)
    {
        (void)work;
        return nullptr;
    }
    // The time of day as text, hours, minutes and seconds separated by ':'.
    virtual std::string TimeOfDayText() = 0;
    // A modal message with an OK button and no icon; returns when it is dismissed.
    virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
    // Tells the user why the program stops on a failure (a bad image, no font).
    virtual void ReportRunTimeError(const std::string& text) = 0;
    // A line for whoever reads the program's output, and nowhere on screen: a picture passed over,
    // a hint that follows a message.
    virtual void Note(const std::string& text) = 0;
    virtual void Pause(int milliseconds) = 0;
};

} // namespace sorvane
