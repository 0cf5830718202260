// The program's module and the resource calls: what the embedded resources hold, and lookups that
// must find nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "embedded_resources.h"
#include "resources/compiled_resources.h"
#include "resources/icon_resource.h"
#include "win/resources.h"

#include "resource.h"

namespace {

// A null name gives the program's own module, and a text name, even an empty one, gives null. The
// handle must be the same at each call, because the other tests fetch it again for themselves.
TEST(ProgramModule, OnlyTheProgramsOwnModuleHasAHandle)
{
    EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
    EXPECT_EQ(GetModuleHandleA(nullptr), GetModuleHandleA(nullptr));
    EXPECT_EQ(GetModuleHandleA("quarrin"), nullptr);
    EXPECT_EQ(GetModuleHandleA(""), nullptr);
}

// The dialog, the icon group with its images, the version block, and nothing else: no string
// table, menu, accelerators or manifest.
TEST(ProgramModule, HoldsExactlyTheProgramsResources)
{
    // The list comes from parsing the embedded file directly, so it doesn't depend on the resource
    // calls tested further down.
    const auto resources = ParseCompiledResources(EmbeddedResourceFile());
    ASSERT_TRUE(resources.has_value());
    std::vector<std::pair<WORD, WORD>> found;  // type, id
    std::vector<WORD> iconIds;
    for (const CompiledResource& resource : *resources) {
        // Both ordinals are dereferenced on the next line, so a resource named by text has to end
        // the test here.
        ASSERT_TRUE(resource.type.ordinal && resource.name.ordinal) << "a resource named by text";
        found.emplace_back(*resource.type.ordinal, *resource.name.ordinal);
        // 14 is RT_GROUP_ICON. The group holds no pictures, just entries that give the ids of
        // separate RT_ICON (3) resources.
        if (*resource.type.ordinal == 14) {
            const auto group = ParseIconGroup(resource.data);
            ASSERT_TRUE(group.has_value());
            for (const IconGroupEntry& entry : group->entries) {
                iconIds.push_back(entry.id);
            }
        }
    }
    std::vector<std::pair<WORD, WORD>> expected = {{5, IDD_BLEND_DIALOG}, {14, IDR_MAINFRAME}, {16, 1}};
    // The image ids come from the group itself. Entries with ids 1 and 2 add {3, 1} and {3, 2}, so
    // an entry without its image, or an image no entry names, makes the two lists differ.
    for (WORD id : iconIds) {
        expected.emplace_back(3, id);
    }
    // Sorting makes the order in the file irrelevant, while a duplicate still counts because whole
    // vectors are compared.
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    // A group with no entries and no images would satisfy the comparison above, so the number is
    // checked too.
    EXPECT_EQ(iconIds.size(), 2u);
}

TEST(ProgramModule, ResourceCallsHandOutTheEmbeddedBytes)
{
    const auto resources = ParseCompiledResources(EmbeddedResourceFile());
    ASSERT_TRUE(resources.has_value());
    HMODULE module = GetModuleHandleA(nullptr);
    for (const CompiledResource& resource : *resources) {
        const WORD type = resource.type.ordinal.value_or(0);
        const WORD id = resource.name.ordinal.value_or(0);
        SCOPED_TRACE("type " + std::to_string(type) + ", id " + std::to_string(id));
        // FindResourceA takes the name before the type, the reverse of the (type, id) pairs used
        // above.
        HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(type));
        ASSERT_NE(found, nullptr);
        // This compares addresses, not contents: a copy with equal bytes would fail.
        EXPECT_EQ(LockResource(LoadResource(module, found)), resource.data.data());
        EXPECT_EQ(SizeofResource(module, found), resource.data.size());
        // A null module is the one the process started from.
        EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(type)), found);
    }
}

TEST(ProgramModule, LookupsThatFindNothing)
{
    HMODULE module = GetModuleHandleA(nullptr);
    int otherModule = 0;
    // The address of a local variable is a handle that is not null and can't be the program's
    // module.
    HMODULE foreign = reinterpret_cast<HMODULE>(&otherModule);
    const struct {
        const char* what;
        HMODULE module;
        LPCSTR name;
        LPCSTR type;
    } cases[] = {
        {"a name given as text", module, "IDD_BLEND_DIALOG", RT_DIALOG},
        {"a type given as text", module, MAKEINTRESOURCEA(IDD_BLEND_DIALOG), "DIALOG"},
        {"an id with no dialog", module, MAKEINTRESOURCEA(IDD_BLEND_DIALOG + 1), RT_DIALOG},
        {"the dialog's id as an icon group", module, MAKEINTRESOURCEA(IDD_BLEND_DIALOG), RT_GROUP_ICON},
        {"a string table", module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(6)},
        {"a manifest", module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24)},
        {"another module", foreign, MAKEINTRESOURCEA(IDD_BLEND_DIALOG), RT_DIALOG},
        {"no name", module, nullptr, RT_DIALOG},
    };
    for (const auto& c : cases) {
        // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the row's
        // text tells which one it was.
        EXPECT_EQ(FindResourceA(c.module, c.name, c.type), nullptr) << c.what;
    }
}

TEST(ProgramModule, HandlesNotFromFindResourceAreRefused)
{
    HMODULE module = GetModuleHandleA(nullptr);
    // The dialog's handle has to be valid, so that the calls with another module below can be
    // refused for the module alone.
    HRSRC dialog = FindResourceA(module, MAKEINTRESOURCEA(IDD_BLEND_DIALOG), RT_DIALOG);
    ASSERT_NE(dialog, nullptr);
    int notAResource = 0;
    // There is just an int behind this handle, so the calls must recognise it as foreign without
    // reading a resource through it.
    HRSRC bogus = reinterpret_cast<HRSRC>(&notAResource);
    EXPECT_EQ(LoadResource(module, bogus), nullptr);
    EXPECT_EQ(SizeofResource(module, bogus), 0u);
    EXPECT_EQ(LoadResource(module, nullptr), nullptr);
    int otherModule = 0;
    EXPECT_EQ(LoadResource(reinterpret_cast<HMODULE>(&otherModule), dialog), nullptr);
    EXPECT_EQ(SizeofResource(reinterpret_cast<HMODULE>(&otherModule), dialog), 0u);
    // With null accepted here, LockResource(LoadResource(...)) can be chained without a check in
    // between.
    EXPECT_EQ(LockResource(nullptr), nullptr);
}

}  // namespace
