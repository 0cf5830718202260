#pragma once

// Reads the little-endian fields of compiled resources out of bytes that nobody vouches for.
// Resource data need not sit at an aligned address (a test hands in any slice), so every field is
// put together byte by byte; nothing is ever read through a cast pointer.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "resources/name_or_ordinal.h"

// A cursor over a block of bytes. A read that would pass the end reads nothing, returns zero or
// empty, and leaves the reader failed; every later read fails too. A parser reads a record and
// then asks Ok() once, before it trusts any value it read.
class ResourceReader {
public:
    explicit ResourceReader(std::span<const std::byte> bytes) : m_bytes(bytes) {}

    bool Ok() const { return m_ok; }
    std::size_t Position() const { return m_position; }
    std::size_t Remaining() const { return m_ok ? m_bytes.size() - m_position : 0; }

    std::uint8_t ReadU8();
    std::uint16_t ReadU16();
    std::uint32_t ReadU32();
    std::int16_t ReadI16();
    std::int32_t ReadI32();
    // The next count bytes, as a slice of the block.
    std::span<const std::byte> ReadBytes(std::size_t count);

    // A NUL-terminated UTF-16 string, returned as UTF-8. A string whose terminator is missing
    // fails the reader. An unpaired surrogate becomes U+FFFD.
    std::string ReadString();
    // 0x0000: empty. 0xFFFF: the next word is a number. Anything else: the first unit of a string.
    NameOrOrdinal ReadNameOrOrdinal();

    // Moves to the next multiple of 4 from the start of the block (records inside compiled
    // resources are aligned that way); fails if the padding is not all there.
    void AlignTo4();
    // Moves to an offset from the start of the block; fails past the end.
    void SeekTo(std::size_t offset);

private:
    bool Take(std::size_t count);

    std::span<const std::byte> m_bytes;
    std::size_t m_position = 0;
    bool m_ok = true;
};
