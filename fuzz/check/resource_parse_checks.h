#pragma once

// What must hold for whatever the resource parsers accept: it stays within the bytes given. Each
// check parses bytes and returns what broke, or an empty string when it held (a refusal holds
// too). Shared by the fuzz targets and by the test that replays the inputs kept in fuzz/regressions.
//
// For the dialog template, the icon group and the icon image the check works out, from what was
// parsed, how many bytes the record takes; those must be within the bytes given, the record cut
// to exactly that length must parse to the same thing, and cut one byte shorter must be refused.
// For the compiled resource container every resource's data must be a slice of the file, in file
// order, with room for a header before it, and the last entry must end at the end of the file.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

std::string CheckCompiledResourcesParse(std::span<const std::byte> bytes);
std::string CheckDialogTemplateParse(std::span<const std::byte> bytes);
std::string CheckIconGroupParse(std::span<const std::byte> bytes);
std::string CheckIconImageParse(std::span<const std::byte> bytes);

// The resource parsers' fuzz targets: each one's name (its folder under fuzz/regressions and among
// the seeds), its check, and the type of the program's resources it is seeded with (0: the whole
// compiled file). The seed writer and the test that replays the inputs both go by this table.
struct ResourceParseTarget {
    const char* name;
    std::string (*check)(std::span<const std::byte>);
    std::uint16_t resourceType;
};

inline constexpr ResourceParseTarget kResourceParseTargets[] = {
    {"compiled_resources_parse", CheckCompiledResourcesParse, 0},
    {"dialog_template_parse", CheckDialogTemplateParse, 5},  // RT_DIALOG
    {"icon_group_parse", CheckIconGroupParse, 14},           // RT_GROUP_ICON
    {"icon_image_parse", CheckIconImageParse, 3},            // RT_ICON
};
