// The screen window drawn on software canvases, which every Linux back end builds on: Form1's
// device context (colours, font size, background modes, TextOutA) and its size in twips, over a
// wall of one or more panels. The rain lays itself out once on one logical area (96-dpi pixels);
// each panel is a canvas that shows a part of it, placed on the area and drawn at its own density,
// so that a 1x and a 2x screen side by side are both sharp, and the parts that no panel shows (the
// gaps between screens of different sizes) cost nothing. X11 is a wall of one panel, Wayland one
// panel an output, the memory back end a wall with nothing to present. The panels share one glyph
// cache, kept from one run to the next (GlyphKeeper.h).
// What every back end needs lives here once: the glyph step after each frame, the background-mode
// check, new pixels that keep what still fits, and the message screen. A back end adds only what
// its platform does: show what changed, turn its events into the program's endings and the user's
// answers, and wait (posix/EndingSignals.h).
#pragma once

#include "platform/canvas/Canvas.h"
#include "platform/canvas/GlyphKeeper.h"
#include "platform/canvas/MessageText.h"
#include "platform/platform.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

// The keys that answer a message, on every back end; each finds them among its own key codes.
enum class MessageKey { Return, KeypadEnter, Space, Escape };

// Where a back end can show a message now.
enum class MessagePlace {
    Nowhere,    // nothing to show it on (not shown yet, the connection lost, no screen at all)
    OwnScreens, // its own screens: the caption, the text and an OK prompt, until the user answers
    HostWindow, // a host's window: the text alone, until the program ends (the host holds the input)
};

class CanvasForm : public Form1 {
  public:
    explicit CanvasForm(const std::string& font_file);
    ~CanvasForm() override;
    CanvasForm(const CanvasForm&) = delete;
    CanvasForm& operator=(const CanvasForm&) = delete;

    // Glyphs rendered in earlier runs are kept in the file. An empty name keeps nothing.
    void KeepGlyphs(std::string file) { keeper_.Keep(std::move(file)); }

    // A new panel, empty until it is given pixels, with the device context's state in force (text
    // colour, font size, background, background mode). It stays until RemovePanel.
    Canvas& AddPanel();
    void RemovePanel(const Canvas& panel);
    std::size_t PanelCount() const { return panels_.size(); }
    // Where the panel's top-left corner sits on the area, in logical pixels.
    void Place(const Canvas& panel, int x, int y);
    // The area's size in logical pixels: what Width and Height report.
    void SetArea(int width, int height);
    // The area of a wall of one panel at the origin: the panel's size in logical pixels.
    void FitAreaTo(const Canvas& panel);
    // New pixels for a panel: its own (Canvas::Resize), or a window's image (Canvas::AttachPixels).
    // What still fits is kept, and the rest shows the background; with a message up, the message
    // is drawn on them anew.
    void ResizePanel(Canvas& panel, int width, int height);
    void AttachPanel(Canvas& panel, std::uint32_t* pixels, int width, int height, int pitch_bytes);
    // The panel's display density. What was drawn at the one before would stay too small or too
    // large until the next flash, so the panel is painted in the background (or the message is
    // drawn on it anew).
    void SetPanelDensity(Canvas& panel, Density density);

    float Width() const override;
    float Height() const override;
    void SetForeColor(Colour colour) override;
    void SetFontSize(float points) override;
    void SetBackColor(Colour colour) override;
    bool SetBkMode(int mode) override;
    bool TextOutA(int x, int y, std::string_view text) override;
    // Shows what changed, takes in the kept glyphs once they have been read, and processes the
    // events (ProcessEvents).
    void DoEvents() final;

    // Shows a message on every panel in place of the rain, and returns once it is over: answered
    // by the user (a click, or a MessageKey) on the back end's own screens; in a host's window,
    // only once the program is to end. Where the back end has nowhere to show it, at once.
    void ShowMessage(const std::string& text, const std::string& caption);
    bool MessageUp() const { return message_.has_value(); }

    // What the user did, as the back ends hear it: a click ends the rain (the back end looks at
    // ClickCame) and answers a message, a key answers a message.
    void NoteClick();
    void NoteKey(MessageKey key);
    bool ClickCame() const { return clicked_; }

  protected:
    // Shows what changed on every panel (each canvas's TakeChanges).
    virtual void PresentChanges() = 0;
    // Handles the events that came, throwing ProgramEnd where one ends the program; may wait (for
    // frames, while no one can see the window).
    virtual void ProcessEvents() = 0;
    // Makes ready for a message with the caption: where it can be shown, and how.
    virtual MessagePlace BeginMessage(const std::string& caption) = 0;
    // With a message up: shows what changed, waits for events and handles them. False once the
    // program is to end (a signal, the window or the connection gone).
    virtual bool AwaitMessageEvents() = 0;
    // Where on the panel the message goes, in its pixels; one message in each area given. The
    // whole panel unless the back end knows better (a window over several monitors).
    virtual std::vector<Rect> MessageAreas(const Canvas& panel);

    // True while the panels hold nothing but a black background.
    bool ShowsOnlyBlack() const { return !drawn_ && background_ == Rgb(0, 0, 0); }

  private:
    struct Panel {
        std::unique_ptr<Canvas> canvas;
        int x = 0;
        int y = 0;
    };

    Panel* Find(const Canvas& canvas);
    void DrawMessage(Canvas& panel);

    std::shared_ptr<GlyphCache> glyphs_;
    GlyphKeeper keeper_;
    std::vector<Panel> panels_;
    int area_width_ = 0;
    int area_height_ = 0;
    Colour text_colour_ = 0;
    float font_points_ = 0;
    Colour background_ = 0;
    int mode_ = Transparent;
    bool drawn_ = false;

    bool clicked_ = false;
    std::optional<ScreenMessage> message_;
    bool answerable_ = false;
    bool answered_ = false;
};

} // namespace sorvane
