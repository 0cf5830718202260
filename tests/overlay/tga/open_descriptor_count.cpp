/*
 * Counts the entries of /proc/self/fd by walking the folder once.
 */
#include "open_descriptor_count.h"

#include <filesystem>
#include <iterator>

std::size_t OpenDescriptorCount()
{
    const std::filesystem::directory_iterator entries{"/proc/self/fd"};
    return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}
