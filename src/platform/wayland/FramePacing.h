// When each surface shows a new frame, decided from what each has to show and whether the
// compositor has asked for a frame (no Wayland, so that it can be tested). A surface commits only
// once the frame callback of its last commit has come: the compositor paces it, and an output that
// is off or hidden asks for nothing and costs nothing. The rain is never drawn faster than its own
// pace either, since the window commits at most once per frame of the rain.
//
// A surface whose callback is late by more than AwakeFor is taken to be asleep (its output off or
// hidden): the rain goes on for the others without waiting for it, and its changes wait. A surface
// still awake is waited for, so that a frame as short as the colour of a flash reaches every screen
// that shows anything. When every surface is asleep, the window waits with no time limit until the
// compositor asks for a frame again (or the program ends).
#pragma once

#include <chrono>
#include <optional>
#include <vector>

namespace sorvane {

using FrameClock = std::chrono::steady_clock;

// Several frames of any display: a callback later than this means the output shows nothing.
constexpr std::chrono::milliseconds AwakeFor{100};

struct FrameFacts {
    bool unshown = false; // it has changes (or a configure's answer) that are not committed yet
    // How long ago the callback still awaited was asked for; nullopt when none is awaited (the
    // compositor takes a frame now).
    std::optional<FrameClock::duration> waiting;
};

enum class FrameWait {
    None,      // everything that can be shown is committed; go on
    ForAFrame, // a surface still awake owes a frame: wait for events, at most for timeout
    Forever,   // no surface wants frames: wait for events with no time limit
};

struct FramePlan {
    std::vector<bool> commit; // one a surface: commit its changes now
    FrameWait wait = FrameWait::None;
    FrameClock::duration timeout{}; // for ForAFrame
};

FramePlan PlanFrames(const std::vector<FrameFacts>& surfaces);

} // namespace sorvane
