/*
 * Turns the bytes of a version resource into a tree of VersionBlock values. ReadAt reads one
 * block's header, key and value, then calls itself for the children with the block's own end as
 * their limit, so no child reaches past its parent. A malformed block at any depth makes the whole
 * read return nullopt. Offsets count from the start of the resource at every depth, which the
 * padding relies on.
 */
#include "version_info_reader.h"

namespace {

// Doesn't check the range: callers make sure that at + 2 is within the block.
std::uint16_t Word(std::span<const std::byte> b, std::size_t at)
{
    return static_cast<std::uint16_t>(std::to_integer<unsigned>(b[at]) | (std::to_integer<unsigned>(b[at + 1]) << 8));
}

// Rounds up to a multiple of 4: 6 becomes 8, and 8 stays 8.
std::size_t Aligned(std::size_t offset)
{
    return (offset + 3) / 4 * 4;
}

char Ascii(std::uint16_t unit)
{
    return unit < 0x80 ? static_cast<char>(unit) : '?';
}

// The block at offset start, which must end by end.
std::optional<VersionBlock> ReadAt(std::span<const std::byte> b, std::size_t start, std::size_t end)
{
    if (start + 6 > end) {
        return std::nullopt;
    }
    VersionBlock block;
    block.length = Word(b, start);
    const std::size_t valueLength = Word(b, start + 2);
    block.type = Word(b, start + 4);
    const std::size_t blockEnd = start + block.length;
    // A length below 6 would not cover the header, and a length of 0 would keep the loop over the
    // children from advancing.
    if (block.length < 6 || blockEnd > end) {
        return std::nullopt;
    }
    std::size_t at = start + 6;
    for (;; at += 2) {
        if (at + 2 > blockEnd) {
            return std::nullopt;
        }
        const std::uint16_t unit = Word(b, at);
        if (unit == 0) {
            at += 2;
            break;
        }
        block.key += Ascii(unit);
    }
    at = Aligned(at);
    // Text lengths count UTF-16 units, so 11 means 22 bytes.
    const std::size_t valueBytes = block.type == 1 ? valueLength * 2 : valueLength;
    if (at + valueBytes > blockEnd) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < valueBytes; ++i) {
        block.value.push_back(std::to_integer<std::uint8_t>(b[at + i]));
    }
    // A child's length may leave out the padding after it, so at is aligned again before the next
    // child and may land beyond blockEnd.
    for (at = Aligned(at + valueBytes); at < blockEnd; at = Aligned(at)) {
        auto child = ReadAt(b, at, blockEnd);
        if (!child) {
            return std::nullopt;
        }
        at += child->length;
        block.children.push_back(std::move(*child));
    }
    return block;
}

}  // namespace

std::string VersionBlock::Text() const
{
    std::string text;
    // A value without a NUL ends at its last whole unit; an odd last byte is ignored.
    for (std::size_t i = 0; i + 1 < value.size(); i += 2) {
        const auto unit = static_cast<std::uint16_t>(value[i] | (value[i + 1] << 8));
        if (unit == 0) {
            break;
        }
        text += Ascii(unit);
    }
    return text;
}

std::optional<VersionBlock> ReadVersionBlock(std::span<const std::byte> bytes)
{
    return ReadAt(bytes, 0, bytes.size());
}
