/*
 * Finds the group's bytes, parses them into entries, then looks up and decodes one image resource
 * per entry, so the result matches the group index for index.
 */
#include "resources/load_icon_group.h"

#include <utility>

#include "resources/resource_bytes.h"

namespace {

constexpr WORD kIconType = 3;        // RT_ICON
constexpr WORD kIconGroupType = 14;  // RT_GROUP_ICON

}  // namespace

std::optional<std::vector<IconImage>> LoadIconGroupImages(HMODULE module, WORD groupId)
{
    const auto groupBytes = FindResourceBytes(module, kIconGroupType, groupId);
    const auto group = groupBytes ? ParseIconGroup(*groupBytes) : std::nullopt;
    if (!group) {
        return std::nullopt;
    }
    // Stays empty for a group with no entries, which is a success and not nullopt.
    std::vector<IconImage> images;
    for (const IconGroupEntry& entry : group->entries) {
        const auto imageBytes = FindResourceBytes(module, kIconType, entry.id);
        auto image = imageBytes ? ParseIconImage(*imageBytes, entry) : std::nullopt;
        // Skipping a bad image instead would shift the later ones away from their entries'
        // positions.
        if (!image) {
            return std::nullopt;
        }
        images.push_back(std::move(*image));
    }
    return images;
}
