#pragma once

// The compiled resource file that the build embeds in the program (res/), seen directly.

#include <cstddef>
#include <span>

extern "C" {
extern const unsigned char quarrin_resource_bytes[];
extern const std::size_t quarrin_resource_size;
}

inline std::span<const std::byte> EmbeddedResourceFile()
{
    return std::as_bytes(std::span(quarrin_resource_bytes, quarrin_resource_size));
}
