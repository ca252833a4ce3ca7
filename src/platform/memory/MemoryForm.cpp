// The memory window: one screen of one panel of the size asked for.
#include "platform/memory/MemoryForm.h"

namespace sorvane {

MemoryForm::MemoryForm(int width_pixels, int height_pixels, const std::string& font_file)
    : window_(font_file), panel_(window_.AddPanel())
{
    window_.panel = &panel_;
    window_.ResizePanel(panel_, width_pixels, height_pixels);
    window_.ArrangeAlone(panel_);
    screen_ = window_.ScreenOf(panel_);
}

void MemoryForm::SetDensity(Density density)
{
    window_.SetPanelDensity(panel_, density);
    window_.ArrangeAlone(panel_);
    screen_ = window_.ScreenOf(panel_);
}

} // namespace sorvane
