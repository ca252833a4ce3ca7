// The seam between the portable core and the operating system: the screen window with its
// device context (Form1), and the services the core asks of the system. The core includes
// this header and nothing platform-specific; each back end under platform/ fills it in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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

// One open directory search for "*.bmp" in a folder, standing on one entry. Destroying it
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
    // Starts a search for entries whose names match "*.bmp" (letter case aside); nullptr
    // when nothing matches or the folder cannot be searched.
    virtual std::unique_ptr<DirectorySearch> SearchImages(const std::string& folder) = 0;
    // The time of day as text, hours, minutes and seconds separated by ':'.
    virtual std::string TimeOfDayText() = 0;
    // A modal message with an OK button and no icon; returns when it is dismissed.
    virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
    // Tells the user why the program stops on a failure (a bad image, no font).
    virtual void ReportRunTimeError(const std::string& text) = 0;
    virtual void Pause(int milliseconds) = 0;
};

} // namespace sorvane
