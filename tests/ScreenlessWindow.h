// The one canvas window with no screen behind it, for the tests of what it does itself: it shows
// nothing, and what happens while a message is up comes from a script of steps.
#pragma once

#include "CanvasPixels.h"
#include "platform/canvas/CanvasForm.h"

#include <functional>
#include <string>
#include <vector>

namespace sorvane::testing {

class ScreenlessWindow : public CanvasForm {
  public:
    // One wait for events with a message up: what came during it; false when the program is to end.
    using Step = std::function<bool(ScreenlessWindow&)>;

    explicit ScreenlessWindow(MessagePlace place = MessagePlace::OwnScreens)
        : CanvasForm(FontFile()), place_(place)
    {
    }

    void Show() override {}

    // A panel and its place on a screen's area, in logical pixels.
    struct Placed {
        Canvas* panel;
        int x = 0;
        int y = 0;
    };
    // One screen of that area over the panels at their places, each at the density it has.
    CanvasScreen& OneScreen(const std::vector<Placed>& panels, int width, int height)
    {
        ScreenLayout layout;
        layout.rains.push_back({width, height});
        std::vector<Canvas*> canvases;
        for (const Placed& placed : panels) {
            layout.panels.push_back({0, placed.x, placed.y, placed.panel->DisplayDensity()});
            canvases.push_back(placed.panel);
        }
        Arrange(canvases, layout);
        return *ScreenOf(*panels.front().panel);
    }
    // The one screen of a panel alone.
    CanvasScreen& Alone(Canvas& panel)
    {
        ArrangeAlone(panel);
        return *ScreenOf(panel);
    }

    std::vector<Step> steps; // run one a wait; once they are all run, the program ends
    std::size_t waits = 0;   // the waits that ran a step
    std::string caption;     // what the message began with

  private:
    void PresentChanges() override {}
    void ProcessEvents() override {}
    MessagePlace BeginMessage(const std::string& began_with) override
    {
        caption = began_with;
        return place_;
    }
    // A click ends the program here as on the screens.
    bool AwaitMessageEvents() override
    {
        return !ClickCame() && waits < steps.size() && steps[waits++](*this);
    }

    MessagePlace place_;
};

} // namespace sorvane::testing
