// The density of an X11 desktop. GNOME, MATE, KDE and Xfce publish theirs as the Xft.dpi resource
// in the resource database on the root window (RESOURCE_MANAGER, as `xrdb -query` lists it):
// 192 on a desktop at 200 %. No other source is trusted: the server's own millimetre sizes are
// made up on virtual and many real displays.
#pragma once

#include <optional>
#include <string_view>

namespace sorvane {

// The scale (dpi / 96) that the Xft.dpi line of a resource database gives, kept within the scales
// the saver draws at (0.5 to 4); nullopt when there is no such line or it holds no positive number.
std::optional<double> ScaleFromXResources(std::string_view resources);

} // namespace sorvane
