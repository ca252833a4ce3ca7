// The memory window: one panel of the size asked for.
#include "platform/memory/MemoryForm.h"

namespace sorvane {

MemoryForm::MemoryForm(int width_pixels, int height_pixels, const std::string& font_file)
    : CanvasForm(font_file), panel_(AddPanel())
{
    ResizePanel(panel_, width_pixels, height_pixels);
    FitAreaTo(panel_);
}

void MemoryForm::SetDensity(Density density)
{
    SetPanelDensity(panel_, density);
    FitAreaTo(panel_);
}

} // namespace sorvane
