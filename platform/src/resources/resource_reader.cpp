/*
 * Decodes little-endian integers, byte slices and UTF-16 text from one block, through a shared
 * position and a failure flag that nothing here clears. Take checks a length before the position
 * moves over it. ReadString and ReadNameOrOrdinal are built on ReadU16, and step back by setting
 * the position when a unit must be read again.
 */
#include "resources/resource_reader.h"

namespace {

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC becomes E2 82 AC: the top 4 bits go into the lead byte, then two groups of 6.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsHighSurrogate(std::uint16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(std::uint16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

constexpr char32_t kReplacementCharacter = 0xFFFD;

}  // namespace

bool ResourceReader::Take(std::size_t count)
{
    // The subtraction cannot wrap, as m_position never exceeds the size; m_position + count could
    // overflow with a huge count.
    if (!m_ok || count > m_bytes.size() - m_position) {
        m_ok = false;
        return false;
    }
    return true;
}

std::uint8_t ResourceReader::ReadU8()
{
    if (!Take(1)) {
        return 0;
    }
    return std::to_integer<std::uint8_t>(m_bytes[m_position++]);
}

std::uint16_t ResourceReader::ReadU16()
{
    if (!Take(2)) {
        return 0;
    }
    const auto low = std::to_integer<std::uint16_t>(m_bytes[m_position]);
    const auto high = std::to_integer<std::uint16_t>(m_bytes[m_position + 1]);
    m_position += 2;
    return static_cast<std::uint16_t>(low | (high << 8));
}

std::uint32_t ResourceReader::ReadU32()
{
    // Two statements fix the order, which operands of one expression would not: 78 56 34 12 gives
    // 0x5678, then 0x1234, so 0x12345678.
    const std::uint32_t low = ReadU16();
    const std::uint32_t high = ReadU16();
    return low | (high << 16);
}

std::int16_t ResourceReader::ReadI16()
{
    return static_cast<std::int16_t>(ReadU16());
}

std::int32_t ResourceReader::ReadI32()
{
    return static_cast<std::int32_t>(ReadU32());
}

std::span<const std::byte> ResourceReader::ReadBytes(std::size_t count)
{
    if (!Take(count)) {
        return {};
    }
    const auto slice = m_bytes.subspan(m_position, count);
    m_position += count;
    return slice;
}

std::string ResourceReader::ReadString()
{
    std::string text;
    for (;;) {
        const std::uint16_t unit = ReadU16();
        // A failed read also returns 0, so the flag is tested before the terminator.
        if (!m_ok) {
            return {};
        }
        if (unit == 0) {
            return text;
        }
        if (IsHighSurrogate(unit) && Remaining() >= 2) {
            const std::size_t afterHigh = m_position;
            const std::uint16_t next = ReadU16();
            if (IsLowSurrogate(next)) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                AppendUtf8(text, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                     (static_cast<char32_t>(next) - 0xDC00));
                continue;
            }
            m_position = afterHigh;  // not a pair: the next unit is read on its own
        }
        if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            AppendUtf8(text, kReplacementCharacter);
        } else {
            AppendUtf8(text, unit);
        }
    }
}

NameOrOrdinal ResourceReader::ReadNameOrOrdinal()
{
    NameOrOrdinal field;
    if (Remaining() < 2) {
        m_ok = false;
        return field;
    }
    const std::size_t start = m_position;
    const std::uint16_t first = ReadU16();
    if (first == 0xFFFF) {
        const std::uint16_t ordinal = ReadU16();
        // Without its second word the field stays empty rather than becoming ordinal 0.
        if (m_ok) {
            field.ordinal = ordinal;
        }
    } else if (first != 0) {
        // The word just read is the string's first unit, so ReadString must start from it again.
        m_position = start;
        field.name = ReadString();
    }
    return field;
}

void ResourceReader::AlignTo4()
{
    // Position 6 needs 2 bytes; at 8 the inner result is 4, which the outer remainder turns into
    // 0.
    const std::size_t padding = (4 - m_position % 4) % 4;
    if (Take(padding)) {
        m_position += padding;
    }
}

void ResourceReader::SeekTo(std::size_t offset)
{
    // An offset equal to the size is allowed and leaves nothing to read; seeking does not revive a
    // failed reader.
    if (!m_ok || offset > m_bytes.size()) {
        m_ok = false;
        return;
    }
    m_position = offset;
}
