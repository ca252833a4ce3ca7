// A display's density and the one rule by which the rain's logical pixels become the display's own.
// The rain is laid out on a logical screen of standard (96 dpi) pixels: the display's pixels divided
// by its scale. Everything drawn, positions, sizes, fonts and messages, is then multiplied by the
// scale, so that a 2x screen shows the standard picture at twice the size, sharp. Every place that
// turns logical into physical asks this type; nothing multiplies by hand.
//
// The one rounding: to the nearest whole pixel, halves away from zero. It is what the
// fractional-scale protocol asks of a buffer's size and what Windows does with its own scaling, so
// that a buffer made here is the size its compositor or system expects.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <string>

#include "common/Rect.h"

namespace sorvane {

// The density that the rain's sizes are meant for: scale 1.
inline constexpr double StandardDpi = 96.0;
inline constexpr double PointsPerInch = 72.0;

// The densities the saver draws at, as scales of the standard: what the user may ask for with
// -scale, and the bounds of what a desktop's own density is taken as.
inline constexpr double SmallestScale = 0.5;
inline constexpr double LargestScale = 4.0;

class Density {
  public:
    // The standard density.
    constexpr Density() = default;
    // A scale that is not finite or not above 0 counts as the standard one.
    explicit Density(double scale) : scale_(std::isfinite(scale) && scale > 0.0 ? scale : 1.0) {}
    // A desktop's dots per inch, held within the scales the saver draws at.
    static Density OfDpi(double dpi)
    {
        return Density(std::clamp(dpi / StandardDpi, SmallestScale, LargestScale));
    }

    double Scale() const { return scale_; }
    double Dpi() const { return StandardDpi * scale_; }
    bool operator==(const Density&) const = default;

    // A logical position or length in the display's pixels.
    int Physical(int logical) const { return scale_ == 1.0 ? logical : Rounded(logical * scale_); }
    // A logical measure that is not whole (a layout's fraction of a screen).
    int Physical(double logical) const { return Rounded(logical * scale_); }
    Rect Physical(const Rect& logical) const
    {
        return Rect{Physical(logical.x), Physical(logical.y), Physical(logical.width),
                    Physical(logical.height)};
    }
    // A length in the display's pixels as logical pixels: the size of the logical screen.
    int Logical(int physical) const { return scale_ == 1.0 ? physical : Rounded(physical / scale_); }

    // A font size given in points at the standard density, as FreeType takes it: 64ths of a point at
    // 96 dpi, the scale multiplied in, so that glyphs are kept by the pixels they come to.
    int FontSize26_6(double points) const { return Rounded(points * 64.0 * scale_); }
    // The same size as the height of a font's em in the display's pixels, as GDI takes it.
    int FontPixelHeight(double points) const { return Rounded(points * Dpi() / PointsPerInch); }

  private:
    static int Rounded(double value)
    {
        if (!(value == value))
            return 0;
        return static_cast<int>(std::clamp(std::round(value), double{INT_MIN}, double{INT_MAX}));
    }

    double scale_ = 1.0;
};

// What the -scale option takes, in words built from the bounds above, for usage errors.
inline std::string ScaleRangeText()
{
    const auto number = [](double value) {
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
        return text;
    };
    return "a number from " + number(SmallestScale) + " to " + number(LargestScale);
}

} // namespace sorvane
