// Strings in resources are UTF-16; the platform hands them on as UTF-8.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/resource_reader.h"

namespace {

// Lays the units out low byte first, as resources store them: U+20AC becomes AC 20.
std::vector<std::byte> Units(std::u16string_view units)
{
    std::vector<std::byte> bytes;
    for (char16_t unit : units) {
        bytes.push_back(static_cast<std::byte>(unit & 0xFF));
        bytes.push_back(static_cast<std::byte>(unit >> 8));
    }
    return bytes;
}

TEST(ResourceStrings, Utf16BecomesUtf8)
{
    const struct {
        const char* what;
        // The cases give the length explicitly, because a string built from the pointer alone
        // would stop before the NUL.
        std::u16string units;  // terminator included
        std::string utf8;
    } cases[] = {
        {"ASCII", std::u16string(u"OK\0", 3), "OK"},
        {"two UTF-8 bytes", std::u16string(u"\u00E9\0", 2), "\xC3\xA9"},
        {"three UTF-8 bytes", std::u16string(u"\u20AC\0", 2), "\xE2\x82\xAC"},
        {"a surrogate pair", std::u16string(u"\xD83D\xDE00\0", 3), "\xF0\x9F\x98\x80"},
        {"a high surrogate alone",
         std::u16string(u"\xD83D"
                        u"A\0",
                        3),
         "\xEF\xBF\xBD"
         "A"},
        {"a low surrogate alone", std::u16string(u"\xDE00\0", 2), "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bytes = Units(c.units);
        ResourceReader reader(bytes);
        EXPECT_EQ(reader.ReadString(), c.utf8);
        // A lone surrogate is replaced by U+FFFD (EF BF BD) and is not an error; the "A" after one
        // survives.
        EXPECT_TRUE(reader.Ok());
        // The terminator must be consumed as well: "OK" takes all 6 bytes, not 4.
        EXPECT_EQ(reader.Remaining(), 0u);
    }
}

}  // namespace
