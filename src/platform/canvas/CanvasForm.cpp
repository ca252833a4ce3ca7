// The one canvas window: each drawing call passed on to every panel, moved to its place and scaled
// by its density; the glyph step; the message screen.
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

// The font is loaded now rather than with the first panel; a canvas gives the starting size.
CanvasForm::CanvasForm(const std::string& font_file)
    : glyphs_(std::make_shared<GlyphCache>(font_file)), keeper_(*glyphs_),
      font_points_(Canvas(glyphs_).FontSize())
{
}

CanvasForm::~CanvasForm() = default;

Canvas& CanvasForm::AddPanel()
{
    auto canvas = std::make_unique<Canvas>(glyphs_);
    canvas->SetTextColour(text_colour_);
    canvas->SetFontSize(font_points_);
    canvas->SetBackground(background_);
    canvas->SetBkMode(mode_);
    panels_.push_back(Panel{std::move(canvas), 0, 0});
    return *panels_.back().canvas;
}

void CanvasForm::RemovePanel(const Canvas& panel)
{
    std::erase_if(panels_, [&](const Panel& known) { return known.canvas.get() == &panel; });
}

CanvasForm::Panel* CanvasForm::Find(const Canvas& canvas)
{
    const auto found = std::find_if(panels_.begin(), panels_.end(),
                                    [&](const Panel& panel) { return panel.canvas.get() == &canvas; });
    return found == panels_.end() ? nullptr : &*found;
}

void CanvasForm::Place(const Canvas& panel, int x, int y)
{
    if (Panel* placed = Find(panel)) {
        placed->x = x;
        placed->y = y;
    }
}

void CanvasForm::SetArea(int width, int height)
{
    area_width_ = std::max(width, 0);
    area_height_ = std::max(height, 0);
}

void CanvasForm::FitAreaTo(const Canvas& panel)
{
    const Density density = panel.DisplayDensity();
    SetArea(density.Logical(panel.Width()), density.Logical(panel.Height()));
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
        panel.SetBackground(background_);
}

float CanvasForm::Width() const { return static_cast<float>(area_width_ * TwipsPerPixel); }

float CanvasForm::Height() const { return static_cast<float>(area_height_ * TwipsPerPixel); }

void CanvasForm::SetForeColor(Colour colour)
{
    text_colour_ = colour;
    for (Panel& panel : panels_)
        panel.canvas->SetTextColour(colour);
}

void CanvasForm::SetFontSize(float points)
{
    font_points_ = points;
    for (Panel& panel : panels_)
        panel.canvas->SetFontSize(points);
}

void CanvasForm::SetBackColor(Colour colour)
{
    background_ = colour;
    drawn_ = false;
    for (Panel& panel : panels_)
        panel.canvas->SetBackground(colour);
}

bool CanvasForm::SetBkMode(int mode)
{
    if (mode != Transparent && mode != Opaque)
        return false;
    mode_ = mode;
    for (Panel& panel : panels_)
        panel.canvas->SetBkMode(mode);
    return true;
}

bool CanvasForm::TextOutA(int x, int y, std::string_view text)
{
    drawn_ = true;
    for (Panel& panel : panels_) {
        Canvas& canvas = *panel.canvas;
        const Density density = canvas.DisplayDensity();
        const int left = density.Physical(Relative(x, panel.x));
        const int top = density.Physical(Relative(y, panel.y));
        // Text starting right of or below a panel cannot touch it; the canvas clips the rest.
        if (left >= canvas.Width() || top >= canvas.Height())
            continue;
        canvas.TextOut(left, top, text);
    }
    return true;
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
        for (Panel& panel : panels_)
            DrawMessage(*panel.canvas);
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
    drawn_ = true;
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
