// The rain animation.
#include "rain/Rain.h"
#include "depth/BmpLoader.h"
#include "depth/ImagePicker.h"

#include "common/Ending.h"
#include "depth/PicturePicker.h"

#include <algorithm>
#include <cmath>

namespace sorvane {

Colour GlyphColour(int gray) { return gray > 0 ? Rgb(0, gray, 0) : Rgb(5, 20, 5); }

float FontSizeFor(int gray) { return (static_cast<float>(gray) + 1.0f) / FontSizeDivisor + FontSizeOffset; }

float DepthFor(int gray) { return gray > 0 ? static_cast<float>(gray) / DepthDivisor : 0.0f; }

int StampPosition(double index, double scale, double half_extent, float depth)
{
    // nearbyint rounds in the current mode, which is to nearest with ties to even.
    return static_cast<int>(std::nearbyint((index * scale + (index - half_extent) * depth) / TwipsPerPixel));
}

void StampGlyph(Rain& rain, int column, int row)
{
    Form1& form = *rain.form;
    const DepthMap& map = rain.map;
    form.SetBkMode(GlyphBkMode);
    int gray = map.Pixels[static_cast<std::size_t>(row) * map.Width + column];
    Colour colour = GlyphColour(gray);
    form.SetForeColor(colour);
    float points = FontSizeFor(gray);
    form.SetFontSize(points);
    float depth = DepthFor(gray);
    char code = static_cast<char>(rain.random.Below(GlyphCodes) + FirstGlyphCode);
    int x = StampPosition(column, rain.ColumnScale, map.Width / 2.0, depth);
    int y = StampPosition(row, rain.RowScale, map.Height / 2.0, depth);
    if (rain.observer)
        rain.observer->GlyphStamped(column, row, x, y, colour, points, static_cast<unsigned char>(code));
    form.TextOutA(x, y, std::string_view(&code, 1));
}

void StampEraser(Rain& rain, int column, int value)
{
    Form1& form = *rain.form;
    const DepthMap& map = rain.map;
    form.SetForeColor(0);
    form.SetBkMode(Opaque);
    // The row being wiped, read with the map's width as its stride, so that on a map that is not
    // square the eraser takes the gray level, and so the size and place, of the glyph it wipes.
    int erased_row = value - map.Height - 1;
    int gray = map.Pixels[static_cast<std::size_t>(erased_row) * map.Width + column];
    float points = FontSizeFor(gray);
    form.SetFontSize(points);
    float depth = DepthFor(gray);
    int x = StampPosition(column, rain.ColumnScale, map.Width / 2.0, depth);
    // The depth term takes the row one below the erased one, so the block sits up to two
    // pixels lower than the glyph it wipes.
    double y_twips = erased_row * rain.RowScale + (value - map.Height - map.Height / 2.0) * depth;
    int y = static_cast<int>(std::nearbyint(y_twips / TwipsPerPixel));
    if (rain.observer)
        rain.observer->EraserStamped(column, value, x, y, points);
    form.TextOutA(x, y, EraserText);
}

void StartRain(Rain& rain)
{
    rain.form->Show();
    rain.form->Maximize();
    rain.form->DoEvents();
    std::fill(rain.DropRows.begin(), rain.DropRows.end(), Idle);
}

namespace {

// A path's last part, after the platform's separator or a '/'.
std::string NameOf(const std::string& path, char separator)
{
    const std::size_t last = path.find_last_of(std::string{separator, '/'});
    return last == std::string::npos ? path : path.substr(last + 1);
}

// A picture is fitted to the screen it rains on, in logical pixels.
PictureFit ScreenFit(const Rain& rain)
{
    return {static_cast<int>(rain.form->Width() / TwipsPerPixel),
            static_cast<int>(rain.form->Height() / TwipsPerPixel)};
}

// Step 2 of an image cycle: the scales from the screen's width.
void ScaleToScreen(Rain& rain)
{
    const double width_twips = rain.form->Width();
    rain.ColumnScale = width_twips == rain.map.Width ? 0.0 : width_twips / rain.map.Width;
    rain.RowScale = rain.ColumnScale;
}

} // namespace

void BeginImageCycle(Rain& rain)
{
    const bool pictures = rain.kinds == PictureKinds::AnyPicture;
    std::string name;
    if (!rain.single_picture.empty()) {
        // The generator still takes its seed from the clock at every cycle, as the picker gives it.
        // The one picture failing ends the program: there is no other to show.
        ReseedFromClock(rain.services, rain.random);
        name = NameOf(rain.single_picture, rain.services.PathSeparator());
        rain.map = pictures ? rain.pictures->Load(rain.single_picture, ScreenFit(rain))
                            : LoadDepthMap(rain.single_picture);
    } else if (pictures) {
        PicturePick pick =
            PickPicture(rain.ImageFolder, rain.services, rain.random, *rain.pictures, ScreenFit(rain));
        name = std::move(pick.name);
        rain.map = std::move(pick.map);
    } else {
        name = PickImageFile(rain.ImageFolder, rain.services, rain.random);
        rain.map = LoadDepthMap(rain.ImageFolder + rain.services.PathSeparator() + name);
    }
    if (rain.observer)
        rain.observer->ImageLoaded(name, rain.map);

    ScaleToScreen(rain);
    rain.FrameBudget = rain.random.Below(BudgetRange);
}

namespace {

// Step 5 of a frame: every column of the image moves once, and stamps.
void MoveColumns(Rain& rain)
{
    ++rain.frames_run;
    if (rain.observer)
        rain.observer->FrameStarted(rain.frames_run);

    const int width = rain.map.Width;
    const int height = rain.map.Height;
    std::int32_t* drop_rows = rain.DropRows.data();
    for (int column = 0; column < width; ++column) {
        std::int32_t value = drop_rows[column];
        if (value == Idle || value == height) {
            if (rain.random.Below(ChanceRange) > ChanceThreshold)
                ++value;
        } else if (++value > 2 * height) {
            value = Idle;
        }
        drop_rows[column] = value;

        if (value >= 0) {
            if (value < height)
                StampGlyph(rain, column, value);
            else if (value > height)
                StampEraser(rain, column, value);
        }
    }
}

// Step 7's count: true when the image has had its frames, the counter then starting again.
bool ImageOver(Rain& rain)
{
    if (++rain.frame_counter <= rain.FrameBudget)
        return false;
    rain.frame_counter = 0;
    return true;
}

// The flash's colour on the screen, unless the flash limit withholds it; true when it is shown. A
// rain without a screen draws its colour all the same, so that it goes on as it would have.
bool ShowFlashColour(Rain& rain)
{
    // The colour is drawn even when it is withheld, so that the rain after the switch is the same.
    const Colour flash = static_cast<Colour>(rain.random.Below(FlashColours));
    if (rain.flash_limit.Next(rain.frames_run) != Flash::Coloured) {
        if (rain.observer)
            rain.observer->FlashWithheld(flash);
        return false;
    }
    if (rain.observer)
        rain.observer->Flashed(flash);
    if (!rain.form)
        return false;
    rain.form->SetBackColor(flash);
    return true;
}

// The rains of a set of screens, kept in step with the screens that come and go.
class RainLoop {
  public:
    RainLoop(ScreenSet& screens, Services& services, const RainMaker* make_rain, long frame_limit)
        : screens_(screens), services_(services), make_rain_(make_rain), frame_limit_(frame_limit)
    {
    }

    // A rain of the caller's, for a screen there is.
    void Adopt(std::uint64_t screen, Rain& rain, bool cycle_due)
    {
        slots_.push_back(Slot{screen, &rain, nullptr, cycle_due, cycle_due ? 0.0f : rain.form->Width()});
    }

    // Brings the rains in line with the screens; after every DoEvents.
    void Follow()
    {
        const std::vector<Screen> screens = screens_.Screens();
        const auto present = [&](std::uint64_t id) {
            return std::any_of(screens.begin(), screens.end(), [id](const Screen& s) { return s.id == id; });
        };
        std::vector<Slot> kept;
        for (Slot& slot : slots_) {
            if (present(slot.id)) {
                kept.push_back(std::move(slot));
            } else {
                slot.rain->form = nullptr;
                (screens.empty() ? waiting_ : dropped_).push_back(std::move(slot));
            }
        }
        slots_.clear();
        for (const Screen& screen : screens) {
            const auto known = std::find_if(kept.begin(), kept.end(),
                                            [&](const Slot& slot) { return slot.id == screen.id; });
            if (known != kept.end()) {
                known->rain->form = screen.form;
                // A screen that changed its size (a monitor set to another resolution) is laid out
                // again at once, rather than at the next image.
                if (!known->cycle_due && screen.form->Width() != known->scaled_width)
                    known->scaled_width = Rescale(*known->rain);
                slots_.push_back(std::move(*known));
            } else if (!waiting_.empty()) {
                Slot slot = std::move(waiting_.front());
                waiting_.erase(waiting_.begin());
                slot.id = screen.id;
                slot.rain->form = screen.form;
                if (!slot.cycle_due)
                    slot.scaled_width = Rescale(*slot.rain);
                slots_.push_back(std::move(slot));
            } else if (make_rain_) {
                std::unique_ptr<Rain> made = (*make_rain_)(*screen.form);
                Rain* rain = made.get();
                slots_.push_back(Slot{screen.id, rain, std::move(made), true});
            }
        }
    }

    // One frame of every rain, with the flash of each whose image is over; true when one was. A
    // rain whose screen goes in the frame's events still finishes the frame's count.
    bool Frame()
    {
        dropped_.clear();
        std::vector<Rain*> moved;
        for (Slot& slot : slots_) {
            if (slot.cycle_due) {
                BeginImageCycle(*slot.rain);
                slot.cycle_due = false;
                slot.scaled_width = slot.rain->form->Width();
            }
            MoveColumns(*slot.rain);
            moved.push_back(slot.rain);
        }
        ScreensTakeEvents();
        services_.Pause(FramePauseMilliseconds);
        if (frame_limit_ > 0 && std::any_of(moved.begin(), moved.end(),
                                            [&](Rain* rain) { return rain->frames_run >= frame_limit_; }))
            throw ProgramEnd{ExitClean};

        std::vector<Rain*> over;
        for (Rain* rain : moved) {
            if (ImageOver(*rain))
                over.push_back(rain);
        }
        if (over.empty())
            return false;
        bool coloured = false;
        for (Rain* rain : over)
            coloured = ShowFlashColour(*rain) || coloured;
        if (coloured)
            ScreensTakeEvents();
        for (Rain* rain : over) {
            if (rain->form)
                rain->form->SetBackColor(0);
        }
        ScreensTakeEvents();
        for (std::vector<Slot>* slots : {&slots_, &waiting_}) {
            for (Slot& slot : *slots)
                slot.cycle_due =
                    slot.cycle_due || std::find(over.begin(), over.end(), slot.rain) != over.end();
        }
        return true;
    }

  private:
    struct Slot {
        std::uint64_t id = 0;
        Rain* rain = nullptr;
        std::unique_ptr<Rain> owned; // null for the caller's rain
        bool cycle_due = false;      // the next image is to be taken up before the next frame
        float scaled_width = 0;      // the screen's width, in twips, that the rain's scales are for
    };

    static float Rescale(Rain& rain)
    {
        ScaleToScreen(rain);
        return rain.form->Width();
    }

    void ScreensTakeEvents()
    {
        screens_.DoEvents();
        Follow();
    }

    ScreenSet& screens_;
    Services& services_;
    const RainMaker* make_rain_;
    long frame_limit_;
    std::vector<Slot> slots_;
    // The rains whose screens went while no other was left, in the order they went.
    std::vector<Slot> waiting_;
    // The rains whose screens went while others stayed: let go at the next frame, once the frame
    // they were in has been counted.
    std::vector<Slot> dropped_;
};

} // namespace

bool RunFrame(Rain& rain)
{
    SingleScreen screen(*rain.form);
    RainLoop loop(screen, rain.services, nullptr, rain.frame_limit);
    loop.Adopt(screen.Screens().front().id, rain, false);
    return loop.Frame();
}

void RunRain(Rain& rain)
{
    StartRain(rain);
    SingleScreen screen(*rain.form);
    RainLoop loop(screen, rain.services, nullptr, rain.frame_limit);
    loop.Adopt(screen.Screens().front().id, rain, true);
    for (;;)
        loop.Frame();
}

void RunRains(ScreenSet& screens, Services& services, const RainMaker& make_rain, long frame_limit)
{
    screens.Show();
    screens.DoEvents();
    RainLoop loop(screens, services, &make_rain, frame_limit);
    loop.Follow();
    for (;;)
        loop.Frame();
}

} // namespace sorvane
