/*
 * Chains the window API's find, load, lock and size calls into one lookup: a null from any of the
 * first three becomes nullopt, and the span borrows the bytes.
 */
#include "resources/resource_bytes.h"

#include "win/resources.h"

std::optional<std::span<const std::byte>> FindResourceBytes(HMODULE module, WORD type, WORD id)
{
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(type));
    if (found == nullptr) {
        return std::nullopt;
    }
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (bytes == nullptr) {
        return std::nullopt;
    }
    return std::span(static_cast<const std::byte*>(bytes), SizeofResource(module, found));
}
