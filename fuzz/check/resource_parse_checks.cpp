#include "resource_parse_checks.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "resources/compiled_resources.h"
#include "resources/dialog_template.h"
#include "resources/icon_resource.h"
#include "win/window_styles.h"

namespace {

// The smallest entry header of the container: DataSize and HeaderSize, a type and a name of one
// word each (empty), DataVersion, MemoryFlags, LanguageId, Version and Characteristics.
constexpr std::uint64_t kSmallestEntryHeader = 4 + 4 + 2 + 2 + 4 + 2 + 2 + 4 + 4;

std::uint64_t Le(std::span<const std::byte> bytes, std::size_t at, std::size_t width)
{
    std::uint64_t value = 0;
    for (std::size_t i = width; i-- > 0;) {
        value = value << 8 | (at + i < bytes.size() ? std::to_integer<std::uint64_t>(bytes[at + i]) : 0u);
    }
    return value;
}

// UTF-16 units of a string the reader turned into UTF-8: one per character, two for a character
// past U+FFFF (a surrogate pair; a lone surrogate came back as U+FFFD, one unit).
std::uint64_t Utf16Units(const std::string& text)
{
    std::uint64_t units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80) {
            units += byte >= 0xF0 ? 2 : 1;
        }
    }
    return units;
}

// Bytes of a NUL-terminated string field.
std::uint64_t StringBytes(const std::string& text)
{
    return (Utf16Units(text) + 1) * 2;
}

// Bytes of a name-or-ordinal field: 0xFFFF and the number, a lone 0 word, or a string.
std::uint64_t NameOrOrdinalBytes(const NameOrOrdinal& field)
{
    if (field.ordinal) {
        return 4;
    }
    return StringBytes(field.name);
}

std::uint64_t AlignedTo4(std::uint64_t offset)
{
    return (offset + 3) / 4 * 4;
}

// The record takes extent bytes: they are within the input, cut to extent they parse the same,
// and cut shorter they are refused.
template <typename Parse, typename Parsed>
std::string CheckExtent(const char* record, std::span<const std::byte> bytes, std::uint64_t extent, Parse parse,
                        const Parsed& parsed)
{
    if (extent > bytes.size()) {
        return std::string{"an accepted "} + record + " takes " + std::to_string(extent) + " bytes of the " +
               std::to_string(bytes.size()) + " given";
    }
    const auto exact = static_cast<std::size_t>(extent);
    if (parse(bytes.first(exact)) != parsed) {
        return std::string{"the "} + record + " cut to the " + std::to_string(exact) +
               " bytes it takes parses differently";
    }
    if (exact > 0 && parse(bytes.first(exact - 1))) {
        return std::string{"the "} + record + " cut to " + std::to_string(exact - 1) + " bytes, one short of the " +
               std::to_string(exact) + " it takes, is still accepted";
    }
    return {};
}

}  // namespace

std::string CheckCompiledResourcesParse(std::span<const std::byte> bytes)
{
    const auto resources = ParseCompiledResources(bytes);
    if (!resources) {
        return {};
    }
    const std::byte* const begin = bytes.data();
    const std::byte* const end = begin + bytes.size();
    // The opening empty entry has two ordinals, so a header two words longer than the smallest.
    std::uint64_t entryStart = AlignedTo4(kSmallestEntryHeader + 4);
    if (entryStart > bytes.size()) {
        return "an accepted file of " + std::to_string(bytes.size()) + " bytes has no room for its opening entry";
    }
    for (std::size_t i = 0; i < resources->size(); ++i) {
        const std::span<const std::byte> data = (*resources)[i].data;
        const std::string which = "resource " + std::to_string(i);
        if (data.data() < begin || data.data() > end || data.size() > static_cast<std::size_t>(end - data.data())) {
            return which + "'s data is not a slice of the file";
        }
        const auto dataStart = static_cast<std::uint64_t>(data.data() - begin);
        if (dataStart < entryStart + kSmallestEntryHeader) {
            return which + "'s data starts at " + std::to_string(dataStart) + ", inside its own header (the entry " +
                   "starts at or after " + std::to_string(entryStart) + ")";
        }
        entryStart = AlignedTo4(dataStart + data.size());
        if (entryStart > bytes.size()) {
            return which + "'s padding ends at " + std::to_string(entryStart) + ", past the end of the file";
        }
        // Everything up to this entry's end is a well-formed file of the resources so far.
        const auto prefix = ParseCompiledResources(bytes.first(static_cast<std::size_t>(entryStart)));
        if (!prefix || prefix->size() != i + 1 || prefix->back().data.data() != data.data() ||
            prefix->back().data.size() != data.size() || prefix->back().type != (*resources)[i].type ||
            prefix->back().name != (*resources)[i].name) {
            return "the file cut after " + which + " does not parse to the resources before the cut";
        }
    }
    // The opening entry's header may be longer than it needs, so with no resources after it only
    // its least size is known.
    if (!resources->empty() && entryStart != bytes.size()) {
        return "the last entry ends at " + std::to_string(entryStart) + ", not at the end of the " +
               std::to_string(bytes.size()) + "-byte file";
    }
    return {};
}

std::string CheckDialogTemplateParse(std::span<const std::byte> bytes)
{
    const auto dialog = ParseDialogTemplate(bytes);
    if (!dialog) {
        return {};
    }
    // dlgVer, signature, helpID, exStyle, style, cDlgItems, x, y, cx, cy.
    std::uint64_t extent = 2 + 2 + 4 + 4 + 4 + 2 + 4 * 2;
    extent += NameOrOrdinalBytes(dialog->menu) + NameOrOrdinalBytes(dialog->windowClass) + StringBytes(dialog->title);
    if (dialog->font.has_value() != ((dialog->style & DS_SETFONT) != 0)) {
        return "the template has a font exactly when its style has DS_SETFONT, and this one does not";
    }
    if (dialog->font) {
        extent += 2 + 2 + 1 + 1 + StringBytes(dialog->font->typeface);
    }
    if (dialog->items.size() != Le(bytes, 16, 2)) {
        return "the template says " + std::to_string(Le(bytes, 16, 2)) + " items and parses to " +
               std::to_string(dialog->items.size());
    }
    for (const DialogItemTemplate& item : dialog->items) {
        // helpID, exStyle, style, x, y, cx, cy, id, then class, title, extraCount and the data.
        extent = AlignedTo4(extent) + 4 + 4 + 4 + 4 * 2 + 4;
        extent += NameOrOrdinalBytes(item.windowClass) + NameOrOrdinalBytes(item.title) + 2 + item.creationData.size();
    }
    return CheckExtent("dialog template", bytes, extent, ParseDialogTemplate, *dialog);
}

std::string CheckIconGroupParse(std::span<const std::byte> bytes)
{
    const auto group = ParseIconGroup(bytes);
    if (!group) {
        return {};
    }
    if (group->entries.size() != Le(bytes, 4, 2)) {
        return "the group says " + std::to_string(Le(bytes, 4, 2)) + " entries and parses to " +
               std::to_string(group->entries.size());
    }
    const std::uint64_t extent = 6 + 14 * std::uint64_t{group->entries.size()};
    return CheckExtent(
        "icon group", bytes, extent, [](auto part) { return ParseIconGroup(part); }, *group);
}

std::string CheckIconImageParse(std::span<const std::byte> bytes)
{
    const auto image = ParseIconImage(bytes);
    if (!image) {
        return {};
    }
    if (image->width < 1 || image->width > kMaxIconSize || image->height < 1 || image->height > kMaxIconSize) {
        return "an accepted icon of " + std::to_string(image->width) + " x " + std::to_string(image->height);
    }
    if (image->argb.size() != std::size_t{static_cast<unsigned>(image->width)} * static_cast<unsigned>(image->height)) {
        return "an icon of " + std::to_string(image->width) + " x " + std::to_string(image->height) + " holds " +
               std::to_string(image->argb.size()) + " pixels";
    }
    if (Le(bytes, 4, 4) != static_cast<unsigned>(image->width) ||
        Le(bytes, 8, 4) != 2 * static_cast<unsigned>(image->height)) {
        return "the icon's size is not the one its header gives";
    }
    // The header, the palette (or an unused colour table), the colour rows and the mask rows, each
    // row padded to 4 bytes.
    const std::uint64_t headerSize = Le(bytes, 0, 4);
    const std::uint64_t bits = Le(bytes, 14, 2);
    const std::uint64_t coloursUsed = Le(bytes, 32, 4);
    const std::uint64_t paletteEntries = bits <= 8 && coloursUsed == 0 ? std::uint64_t{1} << bits : coloursUsed;
    const auto width = static_cast<std::uint64_t>(image->width);
    const auto height = static_cast<std::uint64_t>(image->height);
    const std::uint64_t colourRow = (width * bits + 31) / 32 * 4;
    const std::uint64_t maskRow = (width + 31) / 32 * 4;
    const std::uint64_t extent = headerSize + paletteEntries * 4 + (colourRow + maskRow) * height;
    return CheckExtent(
        "icon image", bytes, extent, [](auto part) { return ParseIconImage(part); }, *image);
}
