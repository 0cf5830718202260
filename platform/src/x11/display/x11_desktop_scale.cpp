#include "x11/display/x11_desktop_scale.h"

#include <X11/Xresource.h>

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "x11/connection/x11_connection.h"

namespace x11 {

namespace {

std::optional<double> ParseDpi(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && (blank(text.back()) || text.back() == '\0'))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    // from_chars reads the same whatever the locale, and takes no sign, hex or exponent: only a
    // decimal number.
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    if (value < kMinimumDpi || value > kMaximumDpi)
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<double> XftDpiFromResources(const char* resources)
{
    if (resources == nullptr || *resources == '\0')
        return std::nullopt;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (database == nullptr)
        return std::nullopt;
    char* type = nullptr;
    XrmValue value{};
    std::optional<double> dpi;
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr)
        dpi = ParseDpi(std::string_view(value.addr, value.size));
    XrmDestroyDatabase(database);
    return dpi;
}

double DesktopDpi()
{
    static const double dpi = [] {
        // The RESOURCE_MANAGER text of the first screen's root, where xrdb and the desktops put
        // it, as Xlib read it when the connection opened.
        return XftDpiFromResources(XResourceManagerString(Open().display)).value_or(kReferenceDpi);
    }();
    return dpi;
}

int ScaleToDesktop(int referencePixels)
{
    const double dpi = DesktopDpi();
    if (dpi == kReferenceDpi)
        return referencePixels;
    return static_cast<int>(std::lround(referencePixels * dpi / kReferenceDpi));
}

}  // namespace x11
