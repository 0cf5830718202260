#include "win/icons.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "resources/load_icon_group.h"
#include "win/resources.h"
#include "win/window.h"
#include "winapi/gdi/device_contexts.h"
#include "winapi/gdi/gdi_objects.h"
#include "winapi/icons/icon_scaling.h"
#include "winapi/handle_table.h"
#include "winapi/icons/window_icons.h"
#include "x11/connection/x11_connection.h"
#include "x11/connection/x11_error_trap.h"
#include "x11/connection/x11_owned_resources.h"
#include "x11/drawing/x11_pixel_blocks.h"
#include "x11/windows/x11_window_properties.h"

struct IconRecord {
    HICON handle = nullptr;
    std::vector<IconImage> images;  // in the group's order
    // Images made from those at sizes the group lacks, by size (a map: what it holds stays put).
    std::map<int, IconImage> scaled;
    // The drawn image on the X side, made the first time it is drawn on a window or the screen.
    Pixmap colour = 0;
    Pixmap mask = 0;
};

namespace {

std::map<std::pair<HINSTANCE, WORD>, std::unique_ptr<IconRecord>>& SharedIcons()
{
    static std::map<std::pair<HINSTANCE, WORD>, std::unique_ptr<IconRecord>> icons;
    return icons;
}

HandleTable<IconRecord, HICON, HandleKind::Icons> g_icons;

IconRecord* LiveIcon(HICON icon)
{
    return g_icons.Find(icon);
}

// The icon's image of the given size, or one scaled to it from the image nearest in size.
const IconImage* ImageOfSize(IconRecord* icon, int size)
{
    for (const IconImage& image : icon->images)
        if (image.width == size && image.height == size)
            return &image;
    if (const auto found = icon->scaled.find(size); found != icon->scaled.end())
        return &found->second;
    const IconImage* nearest = NearestSizedImage(icon->images, size);
    if (nearest == nullptr)
        return nullptr;
    IconImage scaled = ScaleIconImage(*nearest, size);
    if (scaled.argb.empty())
        return nullptr;
    return &icon->scaled.emplace(size, std::move(scaled)).first->second;
}

bool HasSize(const std::vector<std::pair<int, int>>& sizes, int width, int height)
{
    return std::find(sizes.begin(), sizes.end(), std::make_pair(width, height)) != sizes.end();
}

void AppendIcon(std::vector<unsigned long>& data, std::vector<std::pair<int, int>>& sizes, const IconImage& image)
{
    sizes.emplace_back(image.width, image.height);
    data.push_back(static_cast<unsigned long>(image.width));
    data.push_back(static_cast<unsigned long>(image.height));
    for (std::uint32_t pixel : image.argb)
        data.push_back(pixel);
}

// The icon's colour picture and its mask, made together or not at all: a picture kept without its
// mask would be drawn unclipped, its transparent parts an opaque box, on every later draw.
bool MakePixmaps(IconRecord* icon, const IconImage& image)
{
    if (icon->colour != 0 && icon->mask != 0)
        return true;
    x11::Connection& c = x11::Open();
    const unsigned width = static_cast<unsigned>(image.width), height = static_cast<unsigned>(image.height);
    // X bitmap data: rows padded to whole bytes, the leftmost pixel in the lowest bit.
    const int rowBytes = (image.width + 7) / 8;
    std::vector<char> bits(static_cast<std::size_t>(rowBytes * image.height), 0);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if ((image.argb[static_cast<std::size_t>(y * image.width + x)] >> 24) >= 0x80)
                bits[static_cast<std::size_t>(y * rowBytes + x / 8)] |= static_cast<char>(1 << (x % 8));
    // 0xAARRGGBB in memory is B, G, R, A: the pixel layout the block writer takes.
    std::vector<std::uint32_t> pixels(image.argb);

    x11::ErrorTrap trap(c.display);
    // Xlib hands out a pixmap's id before the server has made it: a refusal (out of memory) comes
    // as an error, which the trap catches, not as a null id.
    x11::OwnedPixmap colour(c.display,
                            XCreatePixmap(c.display, c.root, width, height, static_cast<unsigned>(c.format.depth)));
    bool written = false;
    if (colour) {
        const x11::OwnedGc gc(c.display, XCreateGC(c.display, colour.Get(), 0, nullptr));
        written = gc && x11::WriteBlock(colour.Get(), gc.Get(), 0, 0, image.width, image.height,
                                        {pixels.data(), image.width});
    }
    x11::OwnedPixmap mask(c.display,
                          written ? XCreateBitmapFromData(c.display, c.root, bits.data(), width, height) : 0);
    // Both or neither: what was made goes with its owner, inside the trap (freeing a pixmap the
    // server refused is an error too, caught by the same trap).
    if (!written || !mask || trap.Failed())
        return false;
    icon->colour = colour.Release();
    icon->mask = mask.Release();
    return true;
}

void DrawIntoBitmap(GdiObjectRecord* bitmap, int x, int y, const IconImage& image)
{
    for (int row = 0; row < image.height; ++row) {
        const int to = y + row;
        if (to < 0 || to >= bitmap->height)
            continue;
        std::uint32_t* line = BitmapRow(bitmap, to);
        for (int column = 0; column < image.width; ++column) {
            const int at = x + column;
            const std::uint32_t pixel = image.argb[static_cast<std::size_t>(row * image.width + column)];
            if (at >= 0 && at < bitmap->width && (pixel >> 24) >= 0x80)
                line[at] = pixel & 0x00FFFFFFu;
        }
    }
}

}  // namespace

HICON LoadIconA(HINSTANCE instance, LPCSTR name)
{
    if (name == nullptr || !IS_INTRESOURCE(name))
        return nullptr;
    const WORD id = static_cast<WORD>(reinterpret_cast<UINT_PTR>(name));
    auto& icons = SharedIcons();
    const auto key = std::make_pair(instance, id);
    if (const auto found = icons.find(key); found != icons.end())
        return found->second->handle;
    std::optional<std::vector<IconImage>> images = LoadIconGroupImages(instance, id);
    if (!images || images->empty())
        return nullptr;
    auto icon = std::make_unique<IconRecord>();
    icon->images = std::move(*images);
    // Icons loaded from resources are shared and live as long as the program.
    icon->handle = g_icons.Add(icon.get());
    if (icon->handle == nullptr)
        return nullptr;
    HICON handle = icon->handle;
    icons.emplace(key, std::move(icon));
    return handle;
}

BOOL DrawIcon(HDC dcHandle, int x, int y, HICON iconHandle)
{
    DcRecord* dc = LiveDc(dcHandle);
    IconRecord* icon = LiveIcon(iconHandle);
    if (dc == nullptr || icon == nullptr)
        return FALSE;
    const IconImage* image = ImageOfSize(icon, GetSystemMetrics(SM_CXICON));
    if (image == nullptr)
        return FALSE;
    if (dc->kind == DcKind::InMemory) {
        DrawIntoBitmap(dc->bitmap, x, y, *image);
        return TRUE;
    }
    if (!MakePixmaps(icon, *image))
        return FALSE;
    x11::Connection& c = x11::Open();
    GC gc = DcGc(dc);
    XSetClipMask(c.display, gc, icon->mask);
    XSetClipOrigin(c.display, gc, x, y);
    XCopyArea(c.display, icon->colour, dc->drawable, gc, 0, 0, static_cast<unsigned>(image->width),
              static_cast<unsigned>(image->height), x, y);
    XSetClipMask(c.display, gc, None);
    XSetClipOrigin(c.display, gc, 0, 0);
    return TRUE;
}

BOOL DestroyIcon(HICON icon)
{
    return LiveIcon(icon) != nullptr ? TRUE : FALSE;
}

void PublishWindowIcons(WindowRecord* window)
{
    // Every image of the big and the small icon, each size once: the window manager picks. Then,
    // where the desktop's scale asks for sizes the icons lack, the big icon at the system's icon
    // size and the small one at its small icon size, so that a manager of a scaled desktop finds
    // the size it shows without scaling them itself.
    std::vector<unsigned long> data;
    std::vector<std::pair<int, int>> sizes;
    for (HICON handle : {window->bigIcon, window->smallIcon}) {
        const IconRecord* icon = LiveIcon(handle);
        if (icon == nullptr)
            continue;
        for (const IconImage& image : icon->images)
            if (!HasSize(sizes, image.width, image.height))
                AppendIcon(data, sizes, image);
    }
    const std::pair<HICON, int> scaled[] = {{window->bigIcon, GetSystemMetrics(SM_CXICON)},
                                            {window->smallIcon, GetSystemMetrics(SM_CXSMICON)}};
    for (const auto& [handle, size] : scaled) {
        IconRecord* icon = LiveIcon(handle);
        if (icon == nullptr || HasSize(sizes, size, size))
            continue;
        if (const IconImage* image = ImageOfSize(icon, size))
            AppendIcon(data, sizes, *image);
    }
    x11::Connection& c = x11::Open();
    if (data.empty())
        XDeleteProperty(c.display, window->xwindow, c.atoms.netWmIcon);
    else
        x11::SetIcons(window->xwindow, data);
}
