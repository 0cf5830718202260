#pragma once

// The images of an icon group in a module, decoded.

#include <optional>
#include <vector>

#include "resources/icon_resource.h"
#include "win/types.h"

// Every image of the RT_GROUP_ICON resource groupId in module (null: the program's own), in the
// group's order, each read from the RT_ICON resource its entry names. nullopt when the group is
// missing or bad, or when any of its images is missing, bad or not the size its entry gives.
std::optional<std::vector<IconImage>> LoadIconGroupImages(HMODULE module, WORD groupId);
