// The screen window drawn on software canvases, which every Linux back end builds on: a wall of
// panels, each a canvas at its own density, grouped into screens (ScreenSet) with a rain each. A
// screen (CanvasScreen) is a Form1 over one logical area (96-dpi pixels) on which its panels lie.
// The grouping, the glyph step, the background-mode check, resizing that keeps what fits and the
// message screen live here; a back end adds only showing what changed, its events and its waits.
#pragma once

#include "platform/canvas/Canvas.h"
#include "platform/canvas/GlyphKeeper.h"
#include "platform/canvas/MessageText.h"
#include "platform/layout/ScreenLayout.h"
#include "platform/platform.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

class CanvasForm;

// The keys that answer a message, on every back end; each finds them among its own key codes.
enum class MessageKey { Return, KeypadEnter, Space, Escape };

// Where a back end can show a message now.
enum class MessagePlace {
    Nowhere,    // nothing to show it on (not shown yet, the connection lost, no screen at all)
    OwnScreens, // its own screens: the caption, the text and an OK prompt, until the user answers
    HostWindow, // a host's window: the text alone, until the program ends (the host holds the input)
};

// One screen of the window: a rain's logical area and the panels that show it. Every drawing call
// goes to each of its panels, moved to the panel's place and scaled by its density. Show, Maximize
// and DoEvents are the window's, so that a screen alone runs the one-window loop.
class CanvasScreen final : public Form1 {
  public:
    CanvasScreen(CanvasForm& window, std::uint64_t id, float font_points);
    CanvasScreen(const CanvasScreen&) = delete;
    CanvasScreen& operator=(const CanvasScreen&) = delete;

    std::uint64_t Id() const { return id_; }
    // Its area in logical pixels, and where a panel's top-left corner sits on it (nullopt: not its).
    int AreaWidth() const { return area_width_; }
    int AreaHeight() const { return area_height_; }
    struct Place {
        int x = 0;
        int y = 0;
        bool operator==(const Place&) const = default;
    };
    std::optional<Place> PlaceOf(const Canvas& panel) const;
    std::size_t PanelCount() const { return panels_.size(); }

    void Show() override;
    // The window opens full screen.
    void Maximize() override {}
    float Width() const override;
    float Height() const override;
    void SetForeColor(Colour colour) override;
    void SetFontSize(float points) override;
    void SetBackColor(Colour colour) override;
    bool SetBkMode(int mode) override;
    bool TextOutA(int x, int y, std::string_view text) override;
    void DoEvents() override;

  private:
    friend class CanvasForm;
    struct Member {
        Canvas* canvas = nullptr;
        int x = 0;
        int y = 0;
    };

    // The panel takes the device context in force, and the background where it shows another.
    void Join(Canvas& panel);
    bool Holds(const Canvas& panel) const;
    // True while it shows nothing but a black background.
    bool OnlyBlack() const { return !drawn_ && background_ == Rgb(0, 0, 0); }

    CanvasForm& window_;
    std::uint64_t id_;
    std::vector<Member> panels_;
    int area_width_ = 0;
    int area_height_ = 0;
    Colour text_colour_ = 0;
    float font_points_ = 0;
    Colour background_ = 0;
    int mode_ = Transparent;
    bool drawn_ = false;
};

class CanvasForm : public ScreenSet {
  public:
    explicit CanvasForm(const std::string& font_file);
    ~CanvasForm() override;
    CanvasForm(const CanvasForm&) = delete;
    CanvasForm& operator=(const CanvasForm&) = delete;

    // Glyphs rendered in earlier runs are kept in the file. An empty name keeps nothing.
    void KeepGlyphs(std::string file) { keeper_.Keep(std::move(file)); }

    // A new panel, empty until it is given pixels, on no screen until the window is arranged. It
    // stays until RemovePanel, which takes it off its screen; a screen left with no panel goes.
    Canvas& AddPanel();
    void RemovePanel(const Canvas& panel);
    std::size_t PanelCount() const { return panels_.size(); }

    // Groups the panels into screens as the layout says: panels[i] is the layout's panels[i], on its
    // rain's screen at its place and density. A screen that keeps one of its panels keeps its id,
    // and so its rain; a rain with none of them gets a new screen, which starts as a new window's
    // does. A panel that joins a screen takes that screen's device context. Panels left out are on
    // no screen, and so are screens whose panels all went.
    void Arrange(const std::vector<Canvas*>& panels, const ScreenLayout& layout);
    // One screen of the one panel at its origin, its area the panel's size in logical pixels.
    void ArrangeAlone(Canvas& panel);
    // The screen that shows the panel; nullptr where none does.
    CanvasScreen* ScreenOf(const Canvas& panel) const;

    // New pixels for a panel: its own (Canvas::Resize), or a window's image (Canvas::AttachPixels).
    // What still fits is kept, and the rest shows the background; with a message up, the message
    // is drawn on them anew.
    void ResizePanel(Canvas& panel, int width, int height);
    void AttachPanel(Canvas& panel, std::uint32_t* pixels, int width, int height, int pitch_bytes);
    // The panel's display density. What was drawn at the one before would stay too small or too
    // large until the next flash, so the panel is painted in its background (or the message is
    // drawn on it anew).
    void SetPanelDensity(Canvas& panel, Density density);

    // The screens, in the layout's order of rains.
    std::vector<Screen> Screens() override;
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
    // frames, while no one can see the window). While there is no screen at all it does not return
    // until one comes (or the program ends), and that wait costs nothing.
    virtual void ProcessEvents() = 0;
    // Makes ready for a message with the caption: where it can be shown, and how.
    virtual MessagePlace BeginMessage(const std::string& caption) = 0;
    // With a message up: shows what changed, waits for events and handles them. False once the
    // program is to end (a signal, the window or the connection gone).
    virtual bool AwaitMessageEvents() = 0;
    // Where on the panel the message goes, in its pixels; one message in each area given.
    virtual std::vector<Rect> MessageAreas(const Canvas& panel);

    // True while the panels hold nothing but a black background.
    bool ShowsOnlyBlack() const;
    bool HasScreens() const { return !screens_.empty(); }

  private:
    friend class CanvasScreen;

    void DrawMessage(Canvas& panel);

    std::shared_ptr<GlyphCache> glyphs_;
    GlyphKeeper keeper_;
    float initial_points_;
    std::vector<std::unique_ptr<Canvas>> panels_;
    std::vector<std::unique_ptr<CanvasScreen>> screens_;
    std::uint64_t last_id_ = 0;
    bool message_drawn_ = false;

    bool clicked_ = false;
    std::optional<ScreenMessage> message_;
    bool answerable_ = false;
    bool answered_ = false;
};

} // namespace sorvane
