// The rain animation.
#include "rain/Rain.h"

#include "common/Ending.h"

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
    Form1& form = rain.form;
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
    Form1& form = rain.form;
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
    rain.form.Show();
    rain.form.Maximize();
    rain.form.DoEvents();
    std::fill(rain.DropRows.begin(), rain.DropRows.end(), Idle);
}

namespace {

// A path's last part, after the platform's separator or a '/'.
std::string NameOf(const std::string& path, char separator)
{
    const std::size_t last = path.find_last_of(std::string{separator, '/'});
    return last == std::string::npos ? path : path.substr(last + 1);
}

} // namespace

void BeginImageCycle(Rain& rain)
{
    const bool pictures = rain.Kinds == PictureKinds::AnyPicture;
    std::string name, path;
    std::vector<std::string> candidates;
    if (rain.SinglePicture.empty()) {
        name = PickImageFile(rain.ImageFolder, rain.services, rain.random, rain.Kinds,
                             pictures ? &candidates : nullptr);
        path = rain.ImageFolder + rain.services.PathSeparator() + name;
    } else {
        // The generator still takes its seed from the clock at every cycle, as the picker gives it.
        ReseedFromClock(rain.services, rain.random);
        path = rain.SinglePicture;
        name = NameOf(path, rain.services.PathSeparator());
    }
    rain.map = pictures ? rain.pictures.Load(path) : LoadDepthMap(path);
    if (pictures && rain.SinglePicture.empty()) {
        std::vector<std::string> ahead = PickableAfter(candidates, name);
        for (std::string& later : ahead)
            later = rain.ImageFolder + rain.services.PathSeparator() + later;
        rain.pictures.PrepareAhead(ahead);
    }
    if (rain.observer)
        rain.observer->ImageLoaded(name, rain.map);

    const double width_twips = rain.form.Width();
    rain.ColumnScale = width_twips == rain.map.Width ? 0.0 : width_twips / rain.map.Width;
    rain.RowScale = rain.ColumnScale;
    rain.FrameBudget = rain.random.Below(BudgetRange);
}

bool RunFrame(Rain& rain)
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

    rain.form.DoEvents();
    rain.services.Pause(FramePauseMilliseconds);
    if (rain.frame_limit > 0 && rain.frames_run >= rain.frame_limit)
        throw ProgramEnd{ExitClean};

    if (++rain.frame_counter <= rain.FrameBudget)
        return false;
    rain.frame_counter = 0;
    // The colour is drawn even when it is withheld, so that the rain after the switch is the same.
    Colour flash = static_cast<Colour>(rain.random.Below(FlashColours));
    if (rain.flash_limit.Next(rain.frames_run) == Flash::Coloured) {
        if (rain.observer)
            rain.observer->Flashed(flash);
        rain.form.SetBackColor(flash);
        rain.form.DoEvents();
    } else if (rain.observer) {
        rain.observer->FlashWithheld(flash);
    }
    rain.form.SetBackColor(0);
    rain.form.DoEvents();
    return true;
}

void RunRain(Rain& rain)
{
    StartRain(rain);
    for (;;) {
        BeginImageCycle(rain);
        while (!RunFrame(rain)) {
        }
    }
}

} // namespace sorvane
