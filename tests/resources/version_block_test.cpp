// The version block as the program's embedded resources hold it, read by the test's own reader.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "resources/resource_bytes.h"
#include "version_info_reader.h"
#include "win/resources.h"

namespace {

// RT_VERSION as the plain ordinal that FindResourceBytes is called with.
constexpr WORD kVersionType = 16;
constexpr WORD kVersionId = 1;

// Reads the little-endian DWORD at index, counted in DWORDs and not bytes: BD 04 EF FE gives
// 0xFEEF04BD. A vector that is too short makes at() throw, which fails the test.
std::uint32_t Dword(const std::vector<std::uint8_t>& b, std::size_t index)
{
    const std::size_t at = index * 4;
    // The top byte is widened before the shift, since a uint8_t would be promoted to a signed int
    // and 0xFE << 24 doesn't fit in one.
    return b.at(at) | (b.at(at + 1) << 8) | (b.at(at + 2) << 16) | (std::uint32_t{b.at(at + 3)} << 24);
}

class VersionResource : public testing::Test {
protected:
    // Finds and parses the block afresh for each test. A failed ASSERT here keeps the test's body
    // from running, so the bodies can rely on m_root.
    void SetUp() override
    {
        const auto bytes = FindResourceBytes(GetModuleHandleA(nullptr), kVersionType, kVersionId);
        ASSERT_TRUE(bytes.has_value());
        m_size = bytes->size();
        auto root = ReadVersionBlock(*bytes);
        ASSERT_TRUE(root.has_value());
        m_root = std::move(*root);
    }

    // The child of block with that key; fails the test if there is none.
    static const VersionBlock* Child(const VersionBlock& block, const std::string& key)
    {
        for (const VersionBlock& child : block.children) {
            if (child.key == key) {
                // Points into block.children, so it is valid as long as m_root is left unchanged.
                return &child;
            }
        }
        // ASSERT can't be used in a function that returns a value. The test goes on after this
        // failure, so callers must check for null before they use the result.
        ADD_FAILURE() << "no block \"" << key << "\" in \"" << block.key << "\"";
        return nullptr;
    }

    std::size_t m_size = 0;
    VersionBlock m_root;
};

TEST_F(VersionResource, FixedFileInfo)
{
    EXPECT_EQ(m_root.key, "VS_VERSION_INFO");
    // The root's own length has to cover the whole resource, with no bytes left over behind it.
    EXPECT_EQ(m_root.length, m_size);
    EXPECT_EQ(m_root.type, 0);
    // The loop below reads 13 DWORDs, so the size of 52 bytes must hold first.
    ASSERT_EQ(m_root.value.size(), 13u * 4u);  // VS_FIXEDFILEINFO: 13 DWORDs
    const std::uint32_t expected[] = {
        0xFEEF04BD,  // signature
        0x00010000,  // structure version 1.0
        0x00010000,  // file version 1.0 .
        0x00000001,  //                   0.1
        0x00010000,  // product version 1.0 .
        0x00000001,  //                      0.1
        0x3F,        // flags mask
        0,           // flags
        4,           // VOS__WINDOWS32
        1,           // VFT_APP
        0,           // subtype
        0,           // no date
        0,
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(Dword(m_root.value, i), expected[i]) << "field " << i;
    }
    // Fatal, because the next lines index both children.
    ASSERT_EQ(m_root.children.size(), 2u);
    EXPECT_EQ(m_root.children[0].key, "StringFileInfo");
    EXPECT_EQ(m_root.children[1].key, "VarFileInfo");
}

TEST_F(VersionResource, StringTableForUsEnglishUnicode)
{
    const VersionBlock* strings = Child(m_root, "StringFileInfo");
    ASSERT_NE(strings, nullptr);
    ASSERT_EQ(strings->children.size(), 1u);
    const VersionBlock& table = strings->children[0];
    // The key is the language and code page in hex digits, 0409 and 04B0, the same pair the
    // Translation value holds in binary.
    EXPECT_EQ(table.key, "040904B0");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"CompanyName", ""},
        {"FileDescription", "Quarrin MFC Application"},
        {"FileVersion", "1, 0, 0, 1"},
        {"InternalName", "Quarrin"},
        {"LegalCopyright", "Copyright (C) 2026 the Quarrin developers"},
        {"LegalTrademarks", ""},
        {"OriginalFilename", "Quarrin.EXE"},
        {"ProductName", "Quarrin Application"},
        {"ProductVersion", "1, 0, 0, 1"},
    };
    std::vector<std::pair<std::string, std::string>> actual;
    for (const VersionBlock& entry : table.children) {
        EXPECT_EQ(entry.type, 1) << entry.key << " is not text";
        actual.emplace_back(entry.key, entry.Text());
    }
    // The order of the entries counts as well as their text. Text() leaves out the terminating
    // NUL, so an empty entry compares equal to "".
    EXPECT_EQ(actual, expected);
}

TEST_F(VersionResource, TranslationIsUsEnglishUnicode)
{
    const VersionBlock* vars = Child(m_root, "VarFileInfo");
    ASSERT_NE(vars, nullptr);
    ASSERT_EQ(vars->children.size(), 1u);
    const VersionBlock& translation = vars->children[0];
    EXPECT_EQ(translation.key, "Translation");
    EXPECT_EQ(translation.type, 0);
    // Language 0x0409, code page 0x04B0 (1200), each a little-endian WORD.
    EXPECT_EQ(translation.value, (std::vector<std::uint8_t>{0x09, 0x04, 0xB0, 0x04}));
}

}  // namespace
