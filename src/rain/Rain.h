// The rain: one state per image column, moved one step per frame, each falling column stamping
// a character and each erasing column a black block straight into the screen window, shaped by
// the current depth map. Images switch after a random number of frames with a colour flash.
#pragma once

#include "common/Random.h"
#include "depth/DepthMap.h"
#include "depth/PictureCache.h"
#include "platform/platform.h"
#include "rain/FlashLimit.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sorvane {

inline constexpr int ColumnCount = 65536;
// A waiting column starts when a draw from 0 to ChanceRange - 1 is above ChanceThreshold: 9 in 1000.
inline constexpr int ChanceRange = 1000;
inline constexpr int ChanceThreshold = 990;
inline constexpr int BudgetRange = 999;
inline constexpr int FramePauseMilliseconds = 20;
inline constexpr int FlashColours = 65536;
inline constexpr int FirstGlyphCode = 32;
inline constexpr int GlyphCodes = 200;
inline constexpr float FontSizeDivisor = 64.0f;
inline constexpr float FontSizeOffset = 4.0f;
inline constexpr float DepthDivisor = 9.0f;
inline constexpr int GlyphBkMode = 13; // neither mode: the one in force stays
inline constexpr const char* EraserText = "##";

inline constexpr std::int32_t Idle = -1;

// Sees every stamp, load and flash; the headless renderer writes its trace from here.
class RainObserver {
  public:
    virtual ~RainObserver() = default;
    virtual void ImageLoaded(const std::string& name, const DepthMap& map) = 0;
    virtual void FrameStarted(long frame) = 0;
    virtual void GlyphStamped(int column, int row, int x, int y, Colour colour, float points, int code) = 0;
    virtual void EraserStamped(int column, int value, int x, int y, float points) = 0;
    virtual void Flashed(Colour colour) = 0;
    // A switch that cleared to black without its colour: the flash limit withheld `colour`.
    virtual void FlashWithheld(Colour colour) = 0;
};

// Everything the rain keeps for the run. The names the rain's own description gives (DropRows,
// ColumnScale, RowScale, FrameBudget, ImageFolder) stand as they are; everything else the rain keeps
// is named as variables are, in snake_case.
struct Rain {
    Rain(Form1& form_, Services& services_, Random& random_, std::string image_folder)
        : form(&form_), services(services_), random(random_), ImageFolder(std::move(image_folder))
    {
    }
    // One of several rains, one a screen: a generator of its own, and pictures made once for all.
    Rain(Form1& form_, Services& services_, std::shared_ptr<PictureCache> shared_pictures,
         std::string image_folder)
        : own_random_(std::make_unique<Random>()), form(&form_), services(services_), random(*own_random_),
          ImageFolder(std::move(image_folder)), pictures(std::move(shared_pictures))
    {
    }

  private:
    std::unique_ptr<Random> own_random_;

  public:
    // The screen it draws on; a rain whose screen went while no other was left moves to the next.
    Form1* form;
    Services& services;
    Random& random;
    std::string ImageFolder;
    // When not empty, every image cycle takes this file and the clock picks none.
    std::string single_picture;
    // Which files count, and whether the BMP loader or the picture decoder reads them.
    PictureKinds kinds = PictureKinds::DepthBitmaps;
    std::shared_ptr<PictureCache> pictures = std::make_shared<PictureCache>(services);
    RainObserver* observer = nullptr;
    // A headless run's length in frames; the screen saver's own run has none (0).
    long frame_limit = 0;

    std::vector<std::int32_t> DropRows = std::vector<std::int32_t>(ColumnCount, Idle);
    DepthMap map;
    double ColumnScale = 0.0;
    double RowScale = 0.0;
    int FrameBudget = 0;
    int frame_counter = 0;
    long frames_run = 0;
    FlashLimit flash_limit{FramePauseMilliseconds};
};

// The main loop: never returns; the program ends by ProgramEnd or RunTimeError unwinding it.
[[noreturn]] void RunRain(Rain& rain);

// A rain for a screen that has just come.
using RainMaker = std::function<std::unique_ptr<Rain>(Form1& screen)>;

// The same loop over several screens, one rain each: every frame each rain moves its columns on its
// own screen, then the screens take their events once and the program pauses once, so that all keep
// the one pace. A screen that comes gets a new rain from make_rain; one that goes takes its rain
// with it, but for the last: with no screen left, nothing is computed, and the next screen to come
// takes the waiting rain over where it stood. frame_limit as in Rain.
[[noreturn]] void RunRains(ScreenSet& screens, Services& services, const RainMaker& make_rain,
                           long frame_limit = 0);

// The pieces of RunRain, for tests.
void StartRain(Rain& rain);
void BeginImageCycle(Rain& rain);
// Runs one frame; returns true when it ended the image cycle with the flash.
bool RunFrame(Rain& rain);
void StampGlyph(Rain& rain, int column, int row);
void StampEraser(Rain& rain, int column, int value);

// What a gray level gives a stamp.
Colour GlyphColour(int gray);
float FontSizeFor(int gray);
float DepthFor(int gray);
// A stamp position in pixels: double precision, rounded to nearest with ties to even.
int StampPosition(double index, double scale, double half_extent, float depth);

} // namespace sorvane
