#pragma once

// The desktop's text scale: the Xft.dpi X resource, which desktops set when the user scales
// everything (192 for 200 %). Fonts are made at that many dots per inch and every size the platform
// gives in pixels of a 96-dpi screen grows by the same factor, so that at 96 dpi nothing changes.

#include <optional>

namespace x11 {

// The dpi every size in the platform is worked out for, and what an unset or unreadable Xft.dpi
// means.
inline constexpr double kReferenceDpi = 96.0;

// The accepted range of Xft.dpi. Below half the reference, 8 pt text is under 6 pixels high;
// above eight times, the main dialog alone is wider than any screen made. A value outside is
// taken for a mistake, not a wish.
inline constexpr double kMinimumDpi = 48.0;
inline constexpr double kMaximumDpi = 768.0;

// Xft.dpi looked up in the text of an X resource database (what RESOURCE_MANAGER holds) with
// Xlib's resource manager, name "Xft.dpi", class "Xft.Dpi", as Xft looks it up, so loose bindings
// such as "*dpi" count as they do there. Nothing when there is no such resource or its value is
// unreadable: not a plain decimal number (surrounding blanks allowed), not finite, or outside
// [kMinimumDpi, kMaximumDpi], which rules out zero and negative values too.
std::optional<double> XftDpiFromResources(const char* resources);

// The desktop's dpi: Xft.dpi from the RESOURCE_MANAGER property of the first screen's root window,
// or kReferenceDpi when it is absent or unreadable. The property as Xlib read it when the connection
// opened, kept for the rest of the run: a dialog is laid out once, at one size, so a change while
// the program runs applies from its next start.
double DesktopDpi();

// A length in pixels at the reference dpi, in pixels at the desktop's dpi, rounded to the nearest
// pixel, halves away from zero. The identity at 96 dpi.
int ScaleToDesktop(int referencePixels);

}  // namespace x11
