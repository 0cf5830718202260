/*
 * Reads an extended dialog template front to back through one reader, whose position carries over
 * from the dialog's own fields to each item in turn. The order of the reads is the format, so none
 * can be moved. A failed read gives up the whole template, and no partial dialog is returned.
 */
#include "resources/dialog_template.h"

#include <utility>

#include "resources/resource_reader.h"
#include "win/window_styles.h"

namespace {

constexpr WORD kExtendedTemplateVersion = 1;
constexpr WORD kExtendedTemplateSignature = 0xFFFF;

std::optional<DialogItemTemplate> ReadItem(ResourceReader& reader)
{
    DialogItemTemplate item;
    // Aligning before the item rather than after it means the last item needs no padding behind
    // it.
    reader.AlignTo4();
    item.helpId = reader.ReadU32();
    item.exStyle = reader.ReadU32();
    item.style = reader.ReadU32();
    item.x = reader.ReadI16();
    item.y = reader.ReadI16();
    item.cx = reader.ReadI16();
    item.cy = reader.ReadI16();
    item.id = reader.ReadU32();
    item.windowClass = reader.ReadNameOrOrdinal();
    item.title = reader.ReadNameOrOrdinal();
    const WORD extraCount = reader.ReadU16();
    const auto extra = reader.ReadBytes(extraCount);
    if (!reader.Ok()) {
        return std::nullopt;
    }
    // Copied, so the item does not depend on the caller's bytes once parsed.
    item.creationData.assign(extra.begin(), extra.end());
    return item;
}

}  // namespace

std::optional<DialogTemplate> ParseDialogTemplate(std::span<const std::byte> bytes)
{
    ResourceReader reader(bytes);
    const WORD version = reader.ReadU16();
    const WORD signature = reader.ReadU16();
    if (!reader.Ok() || version != kExtendedTemplateVersion || signature != kExtendedTemplateSignature) {
        return std::nullopt;
    }
    DialogTemplate dialog;
    dialog.helpId = reader.ReadU32();
    dialog.exStyle = reader.ReadU32();
    dialog.style = reader.ReadU32();
    const WORD itemCount = reader.ReadU16();
    dialog.x = reader.ReadI16();
    dialog.y = reader.ReadI16();
    dialog.cx = reader.ReadI16();
    dialog.cy = reader.ReadI16();
    dialog.menu = reader.ReadNameOrOrdinal();
    dialog.windowClass = reader.ReadNameOrOrdinal();
    dialog.title = reader.ReadString();
    // Without DS_SETFONT the font fields are absent from the bytes, and reading them anyway would
    // consume the start of the first item.
    if (dialog.style & DS_SETFONT) {
        DialogFont font;
        font.pointSize = reader.ReadU16();
        font.weight = reader.ReadU16();
        font.italic = reader.ReadU8();
        font.charset = reader.ReadU8();
        font.typeface = reader.ReadString();
        dialog.font = std::move(font);
    }
    // Checked before the loop because a template with no items never reaches the check in
    // ReadItem.
    if (!reader.Ok()) {
        return std::nullopt;
    }
    for (WORD i = 0; i < itemCount; ++i) {
        auto item = ReadItem(reader);
        if (!item) {
            return std::nullopt;
        }
        dialog.items.push_back(std::move(*item));
    }
    return dialog;
}
