// The parsers given bad data: every prefix of the real dialog template, icon group, icon image
// and compiled resource file, and corruptions that matter. Each is given a buffer of exactly its
// own length, so that a read past the end is a heap overflow that the sanitizer reports.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "embedded_resources.h"
#include "resources/compiled_resources.h"
#include "resources/dialog_template.h"
#include "resources/icon_resource.h"

#include "resource.h"

namespace {

using Bytes = std::vector<std::byte>;

Bytes Copy(std::span<const std::byte> bytes)
{
    return Bytes(bytes.begin(), bytes.end());
}

const CompiledResource* Find(const std::vector<CompiledResource>& resources, WORD type, WORD id)
{
    for (const CompiledResource& resource : resources) {
        if (resource.type.IsOrdinal(type) && resource.name.IsOrdinal(id)) {
            return &resource;
        }
    }
    return nullptr;
}

bool SameResources(const std::vector<CompiledResource>& a, const std::vector<CompiledResource>& b, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (a[i].type != b[i].type || a[i].name != b[i].name || a[i].languageId != b[i].languageId ||
            !std::equal(a[i].data.begin(), a[i].data.end(), b[i].data.begin(), b[i].data.end())) {
            return false;
        }
    }
    return true;
}

// The real bytes, each copied out of the embedded resource file.
class MalformedResources : public testing::Test {
protected:
    void SetUp() override
    {
        m_file = Copy(EmbeddedResourceFile());
        const auto resources = ParseCompiledResources(m_file);
        ASSERT_TRUE(resources.has_value());
        const CompiledResource* dialog = Find(*resources, 5, IDD_BLEND_DIALOG);
        const CompiledResource* group = Find(*resources, 14, IDR_MAINFRAME);
        ASSERT_TRUE(dialog && group);
        // The corruptions of the file below are placed by this layout: the opening empty entry
        // (32 bytes), then the dialog's entry with a 32-byte header.
        ASSERT_EQ(dialog, &resources->front());
        ASSERT_EQ(dialog->data.data() - m_file.data(), 64);
        m_dialog = Copy(dialog->data);
        m_group = Copy(group->data);
        const auto entries = ParseIconGroup(m_group);
        ASSERT_TRUE(entries.has_value() && !entries->entries.empty());
        m_entry = entries->entries.front();
        const CompiledResource* image = Find(*resources, 3, m_entry.id);
        ASSERT_NE(image, nullptr);
        m_image = Copy(image->data);
    }

    Bytes m_file;
    Bytes m_dialog;
    Bytes m_group;
    Bytes m_image;
    IconGroupEntry m_entry;
};

TEST_F(MalformedResources, EveryShortPrefixIsRefused)
{
    const struct {
        const char* what;
        const Bytes& bytes;
        std::function<bool(std::span<const std::byte>)> accepts;
    } cases[] = {
        {"dialog template", m_dialog, [](std::span<const std::byte> b) { return ParseDialogTemplate(b).has_value(); }},
        {"icon group", m_group, [](std::span<const std::byte> b) { return ParseIconGroup(b).has_value(); }},
        {"icon image", m_image, [](std::span<const std::byte> b) { return ParseIconImage(b).has_value(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t length = 0; length < c.bytes.size(); ++length) {
            const Bytes prefix(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(length));
            EXPECT_FALSE(c.accepts(prefix)) << "accepted the first " << length << " bytes";
        }
        EXPECT_TRUE(c.accepts(c.bytes));
    }
}

// A prefix of the file that ends exactly after an entry is a shorter, valid file; any other prefix
// is refused.
TEST_F(MalformedResources, EveryPrefixOfTheFileIsRefusedOrItsFirstEntries)
{
    const auto full = ParseCompiledResources(m_file);
    ASSERT_TRUE(full.has_value());
    for (std::size_t length = 0; length < m_file.size(); ++length) {
        const Bytes prefix(m_file.begin(), m_file.begin() + static_cast<std::ptrdiff_t>(length));
        const auto resources = ParseCompiledResources(prefix);
        if (!resources) {
            continue;
        }
        ASSERT_LT(resources->size(), full->size()) << "at " << length << " bytes";
        EXPECT_TRUE(SameResources(*resources, *full, resources->size())) << "at " << length;
        const std::span<const std::byte> lastData =
            resources->empty() ? std::span<const std::byte>{} : resources->back().data;
        const std::size_t end = resources->empty() ? 32
                                                   : static_cast<std::size_t>(lastData.data() - prefix.data()) +
                                                         (lastData.size() + 3) / 4 * 4;
        EXPECT_EQ(end, length) << "accepted a prefix that does not end after an entry";
    }
}

enum class Parser { File, Dialog, IconGroup, IconImage, IconImageOfEntry };

struct Corruption {
    const char* what;
    Parser parser;
    std::ptrdiff_t offset;  // from the start, or from the end if negative
    std::vector<std::uint8_t> patch;
};

TEST_F(MalformedResources, CorruptionsAreRefused)
{
    const Corruption cases[] = {
        // The file: the dialog's entry starts at 32 with DataSize, then HeaderSize at 36.
        {"an entry's data past the end of the file", Parser::File, 32, {0xF0, 0xFF, 0xFF, 0xFF}},
        {"a header size past the end of the file", Parser::File, 36, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"a header size smaller than its fixed part", Parser::File, 36, {0x10, 0, 0, 0}},
        {"an opening entry that is not the empty one", Parser::File, 10, {0x05, 0x00}},
        // The dialog template: signature at 2, cDlgItems at 16; it ends with the last control's
        // title "Test", its terminator and extraCount.
        {"the older, non-extended template", Parser::Dialog, 2, {0x00, 0x00}},
        {"more controls than the data holds", Parser::Dialog, 16, {0x04, 0x00}},
        {"creation data longer than the rest", Parser::Dialog, -2, {0x10, 0x00}},
        {"a title with no terminator", Parser::Dialog, -4, {0x41, 0x00, 0x41, 0x00}},
        // The icon group: idType at 2, idCount at 4.
        {"more images than the group holds", Parser::IconGroup, 4, {0x03, 0x00}},
        {"a cursor group", Parser::IconGroup, 2, {0x02, 0x00}},
        // The 32 x 32 image: biSize 0, biWidth 4, biHeight 8, biBitCount 14, biCompression 16,
        // biClrUsed 32.
        {"a header smaller than BITMAPINFOHEADER", Parser::IconImage, 0, {12, 0, 0, 0}},
        {"a header size past the end", Parser::IconImage, 0, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"a huge width", Parser::IconImage, 4, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"a negative width", Parser::IconImage, 4, {0xE0, 0xFF, 0xFF, 0xFF}},
        {"an odd height", Parser::IconImage, 8, {0x41, 0, 0, 0}},
        {"a height that is not doubled", Parser::IconImageOfEntry, 8, {0x20, 0, 0, 0}},
        {"a bit count of 0", Parser::IconImage, 14, {0, 0}},
        {"a bit count of 3", Parser::IconImage, 14, {3, 0}},
        {"a compressed image", Parser::IconImage, 16, {1, 0, 0, 0}},
        {"a palette larger than 4 bits index", Parser::IconImage, 32, {17, 0, 0, 0}},
        {"pixels past a 2-colour palette", Parser::IconImage, 32, {2, 0, 0, 0}},
    };
    const auto accepts = [&](Parser parser, std::span<const std::byte> b) {
        switch (parser) {
        case Parser::File: return ParseCompiledResources(b).has_value();
        case Parser::Dialog: return ParseDialogTemplate(b).has_value();
        case Parser::IconGroup: return ParseIconGroup(b).has_value();
        case Parser::IconImage: return ParseIconImage(b).has_value();
        case Parser::IconImageOfEntry: return ParseIconImage(b, m_entry).has_value();
        }
        return false;
    };
    const auto original = [&](Parser parser) -> const Bytes& {
        switch (parser) {
        case Parser::File: return m_file;
        case Parser::Dialog: return m_dialog;
        case Parser::IconGroup: return m_group;
        case Parser::IconImage:
        case Parser::IconImageOfEntry: return m_image;
        }
        return m_file;
    };
    for (const Corruption& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = original(c.parser);
        ASSERT_TRUE(accepts(c.parser, bytes)) << "the uncorrupted bytes are refused";
        const std::ptrdiff_t size = static_cast<std::ptrdiff_t>(bytes.size());
        const std::ptrdiff_t at = c.offset < 0 ? size + c.offset : c.offset;
        ASSERT_LE(at + static_cast<std::ptrdiff_t>(c.patch.size()), size);
        for (std::size_t i = 0; i < c.patch.size(); ++i) {
            bytes[static_cast<std::size_t>(at) + i] = std::byte{c.patch[i]};
        }
        EXPECT_FALSE(accepts(c.parser, bytes));
    }
}

}  // namespace
