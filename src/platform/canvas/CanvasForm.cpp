// The one canvas window: its panels grouped into screens, each drawing call of a screen passed on to
// its panels, moved to their places and scaled by their densities; the glyph step; the message
// screen.
#include "platform/canvas/CanvasForm.h"

#include <algorithm>
#include <climits>

namespace sorvane {

namespace {

constexpr const char* OkPrompt = "[ OK ]";

// A logical position relative to a panel's place; the rain's positions run far off the area for
// bright pixels of wide images, so the difference is kept inside an int.
int Relative(int position, int origin)
{
    return static_cast<int>(std::clamp(static_cast<long long>(position) - origin,
                                       static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX)));
}

} // namespace

CanvasScreen::CanvasScreen(CanvasForm& window, std::uint64_t id, float font_points)
    : window_(window), id_(id), font_points_(font_points)
{
}

std::optional<CanvasScreen::Place> CanvasScreen::PlaceOf(const Canvas& panel) const
{
    for (const Member& member : panels_)
        if (member.canvas == &panel)
            return Place{member.x, member.y};
    return std::nullopt;
}

bool CanvasScreen::Holds(const Canvas& panel) const { return PlaceOf(panel).has_value(); }

void CanvasScreen::Join(Canvas& panel)
{
    panel.SetTextColour(text_colour_);
    panel.SetFontSize(font_points_);
    panel.SetBkMode(mode_);
    // A new panel's pixels are its background already; painting them again would touch memory a
    // window's image has not needed yet.
    if (panel.Background() != background_)
        panel.SetBackground(background_);
}

void CanvasScreen::Show() { window_.Show(); }

void CanvasScreen::DoEvents() { window_.DoEvents(); }

float CanvasScreen::Width() const { return static_cast<float>(area_width_ * TwipsPerPixel); }

float CanvasScreen::Height() const { return static_cast<float>(area_height_ * TwipsPerPixel); }

void CanvasScreen::SetForeColor(Colour colour)
{
    text_colour_ = colour;
    for (Member& member : panels_)
        member.canvas->SetTextColour(colour);
}

void CanvasScreen::SetFontSize(float points)
{
    font_points_ = points;
    for (Member& member : panels_)
        member.canvas->SetFontSize(points);
}

void CanvasScreen::SetBackColor(Colour colour)
{
    background_ = colour;
    drawn_ = false;
    for (Member& member : panels_)
        member.canvas->SetBackground(colour);
}

bool CanvasScreen::SetBkMode(int mode)
{
    if (mode != Transparent && mode != Opaque)
        return false;
    mode_ = mode;
    for (Member& member : panels_)
        member.canvas->SetBkMode(mode);
    return true;
}

bool CanvasScreen::TextOutA(int x, int y, std::string_view text)
{
    drawn_ = true;
    for (Member& member : panels_) {
        Canvas& canvas = *member.canvas;
        const Density density = canvas.DisplayDensity();
        const int left = density.Physical(Relative(x, member.x));
        const int top = density.Physical(Relative(y, member.y));
        // Text starting right of or below a panel cannot touch it; the canvas clips the rest.
        if (left >= canvas.Width() || top >= canvas.Height())
            continue;
        canvas.TextOut(left, top, text);
    }
    return true;
}

// The font is loaded now rather than with the first panel; a canvas gives the starting size.
CanvasForm::CanvasForm(const std::string& font_file)
    : glyphs_(std::make_shared<GlyphCache>(font_file)), keeper_(*glyphs_),
      initial_points_(Canvas(glyphs_).FontSize())
{
}

CanvasForm::~CanvasForm() = default;

Canvas& CanvasForm::AddPanel()
{
    panels_.push_back(std::make_unique<Canvas>(glyphs_));
    Canvas& panel = *panels_.back();
    panel.SetFontSize(initial_points_);
    return panel;
}

void CanvasForm::RemovePanel(const Canvas& panel)
{
    for (auto& screen : screens_)
        std::erase_if(screen->panels_,
                      [&](const CanvasScreen::Member& member) { return member.canvas == &panel; });
    std::erase_if(screens_, [](const auto& screen) { return screen->panels_.empty(); });
    std::erase_if(panels_, [&](const auto& known) { return known.get() == &panel; });
}

void CanvasForm::Arrange(const std::vector<Canvas*>& panels, const ScreenLayout& layout)
{
    std::vector<std::unique_ptr<CanvasScreen>> old = std::move(screens_);
    screens_.clear();
    for (std::size_t rain = 0; rain < layout.rains.size(); ++rain) {
        std::vector<std::size_t> members;
        for (std::size_t i = 0; i < panels.size() && i < layout.panels.size(); ++i)
            if (layout.panels[i].rain == static_cast<int>(rain))
                members.push_back(i);
        // The screen that shows the first of these panels goes on showing this rain.
        std::unique_ptr<CanvasScreen> screen;
        for (std::size_t i : members) {
            const auto found = std::find_if(
                old.begin(), old.end(), [&](const auto& known) { return known && known->Holds(*panels[i]); });
            if (found != old.end()) {
                screen = std::move(*found);
                break;
            }
        }
        if (!screen)
            screen = std::make_unique<CanvasScreen>(*this, ++last_id_, initial_points_);
        screen->area_width_ = std::max(layout.rains[rain].width, 0);
        screen->area_height_ = std::max(layout.rains[rain].height, 0);
        std::vector<CanvasScreen::Member> placed;
        for (std::size_t i : members) {
            Canvas& panel = *panels[i];
            if (!screen->Holds(panel))
                screen->Join(panel);
            SetPanelDensity(panel, layout.panels[i].density);
            placed.push_back({&panel, layout.panels[i].x, layout.panels[i].y});
        }
        screen->panels_ = std::move(placed);
        screens_.push_back(std::move(screen));
    }
}

void CanvasForm::ArrangeAlone(Canvas& panel)
{
    const Density density = panel.DisplayDensity();
    ScreenLayout layout;
    layout.rains.push_back({density.Logical(panel.Width()), density.Logical(panel.Height())});
    layout.panels.push_back({0, 0, 0, density});
    Arrange({&panel}, layout);
}

CanvasScreen* CanvasForm::ScreenOf(const Canvas& panel) const
{
    for (const auto& screen : screens_)
        if (screen->Holds(panel))
            return screen.get();
    return nullptr;
}

void CanvasForm::ResizePanel(Canvas& panel, int width, int height)
{
    panel.Resize(width, height);
    if (message_)
        DrawMessage(panel);
}

void CanvasForm::AttachPanel(Canvas& panel, std::uint32_t* pixels, int width, int height, int pitch_bytes)
{
    panel.AttachPixels(pixels, width, height, pitch_bytes);
    if (message_)
        DrawMessage(panel);
}

void CanvasForm::SetPanelDensity(Canvas& panel, Density density)
{
    if (panel.DisplayDensity() == density)
        return;
    panel.SetDensity(density);
    if (message_)
        DrawMessage(panel);
    else
        panel.SetBackground(panel.Background());
}

std::vector<Screen> CanvasForm::Screens()
{
    std::vector<Screen> screens;
    for (const auto& screen : screens_)
        screens.push_back({screen->Id(), screen.get()});
    return screens;
}

bool CanvasForm::ShowsOnlyBlack() const
{
    return !message_drawn_ && std::all_of(screens_.begin(), screens_.end(),
                                          [](const auto& screen) { return screen->OnlyBlack(); });
}

void CanvasForm::DoEvents()
{
    PresentChanges();
    keeper_.AfterFrame();
    ProcessEvents();
}

void CanvasForm::ShowMessage(const std::string& text, const std::string& caption)
{
    const MessagePlace place = BeginMessage(caption);
    if (place == MessagePlace::Nowhere)
        return;
    answerable_ = place == MessagePlace::OwnScreens;
    message_ = answerable_ ? ScreenMessage{text, caption, OkPrompt} : ScreenMessage{text, "", ""};
    // Only what the user does from here on answers it.
    clicked_ = answered_ = false;
    try {
        for (auto& panel : panels_)
            DrawMessage(*panel);
        while (!answered_ && AwaitMessageEvents()) {
        }
    } catch (...) {
        message_.reset();
        throw;
    }
    message_.reset();
}

std::vector<Rect> CanvasForm::MessageAreas(const Canvas& panel)
{
    return {Rect{0, 0, panel.Width(), panel.Height()}};
}

void CanvasForm::DrawMessage(Canvas& panel)
{
    message_drawn_ = true;
    panel.SetBackground(Rgb(0, 0, 0));
    for (const Rect& area : MessageAreas(panel))
        DrawScreenMessage(panel, *message_, area);
}

void CanvasForm::NoteClick()
{
    clicked_ = true;
    answered_ = answered_ || (message_ && answerable_);
}

void CanvasForm::NoteKey(MessageKey) { answered_ = answered_ || (message_ && answerable_); }

} // namespace sorvane
