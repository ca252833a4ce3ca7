#include "platform/memory/MemoryForm.h"

namespace sorvane {

MemoryForm::MemoryForm(int width_pixels, int height_pixels, const std::string& font_file)
    : CanvasForm(font_file)
{
    canvas_.Resize(width_pixels, height_pixels);
}

} // namespace sorvane
