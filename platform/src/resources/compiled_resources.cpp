/*
 * Walks the file entry by entry with one reader, checking each entry's sizes against the file
 * before slicing out its data. One bad entry discards the whole result. The slices point into the
 * caller's bytes, so those must outlive the returned resources.
 */
#include "resources/compiled_resources.h"

#include <cstdint>
#include <utility>

#include "resources/resource_reader.h"

std::optional<std::vector<CompiledResource>> ParseCompiledResources(std::span<const std::byte> file)
{
    std::vector<CompiledResource> resources;
    ResourceReader reader(file);
    // Makes the loop run once even for an empty file, which then fails for want of an opening
    // entry instead of giving an empty list.
    bool opening = true;
    while (opening || reader.Remaining() > 0) {
        const std::size_t start = reader.Position();
        const DWORD dataSize = reader.ReadU32();
        const DWORD headerSize = reader.ReadU32();
        CompiledResource resource;
        resource.type = reader.ReadNameOrOrdinal();
        resource.name = reader.ReadNameOrOrdinal();
        reader.AlignTo4();
        resource.dataVersion = reader.ReadU32();
        resource.memoryFlags = reader.ReadU16();
        resource.languageId = reader.ReadU16();
        resource.version = reader.ReadU32();
        resource.characteristics = reader.ReadU32();
        if (!reader.Ok() || headerSize < reader.Position() - start) {
            return std::nullopt;
        }
        // In 64 bits two 32-bit sizes cannot wrap around.
        const std::uint64_t dataStart = std::uint64_t{start} + headerSize;
        const std::uint64_t dataEnd = dataStart + dataSize;
        // Rounds up to a multiple of 4: an entry at 32 with a 32-byte header and 5 data bytes ends
        // at 69, padded to 72.
        const std::uint64_t paddedEnd = (dataEnd + 3) / 4 * 4;
        if (paddedEnd > file.size()) {
            return std::nullopt;
        }
        if (opening) {
            if (dataSize != 0 || !resource.type.IsOrdinal(0) || !resource.name.IsOrdinal(0)) {
                return std::nullopt;
            }
            opening = false;
        } else {
            resource.data = file.subspan(static_cast<std::size_t>(dataStart), dataSize);
            resources.push_back(std::move(resource));
        }
        reader.SeekTo(static_cast<std::size_t>(paddedEnd));
    }
    return resources;
}
