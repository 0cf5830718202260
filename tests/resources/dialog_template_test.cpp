// The main dialog's template as the program finds it: through the module and the resource calls,
// then the template parser. Every value is the one the resource script is meant to compile to.

#include <gtest/gtest.h>

#include <cstdint>
#include <ios>
#include <string>

#include "resource_printers.h"
#include "resources/dialog_template.h"
#include "win/resources.h"

#include "resource.h"

namespace {

// An empty result can mean that the resource was not found, gave no bytes, or was refused by the
// parser, so a failing has_value() in the tests does not tell which.
std::optional<DialogTemplate> LoadMainDialog()
{
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(IDD_BLEND_DIALOG), RT_DIALOG);
    if (found == nullptr) {
        return std::nullopt;
    }
    // The bytes stay with the module: the span built from this pointer owns nothing, and there is
    // nothing to free here.
    const void* bytes = LockResource(LoadResource(module, found));
    if (bytes == nullptr) {
        return std::nullopt;
    }
    return ParseDialogTemplate(std::span(static_cast<const std::byte*>(bytes), SizeofResource(module, found)));
}

TEST(CompiledDialog, HasTheMainDialogsFrame)
{
    const auto dialog = LoadMainDialog();
    // ASSERT rather than EXPECT, because it leaves the test at once and the lines below
    // dereference the optional.
    ASSERT_TRUE(dialog.has_value());
    EXPECT_EQ(dialog->helpId, 0u);
    EXPECT_EQ(dialog->x, 0);
    EXPECT_EQ(dialog->y, 0);
    EXPECT_EQ(dialog->cx, 320);
    EXPECT_EQ(dialog->cy, 200);
    // WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, nothing more.
    EXPECT_EQ(dialog->style, 0x90C800C0u) << std::hex << std::showbase << dialog->style;
    EXPECT_EQ(dialog->exStyle, 0x00040000u)  // WS_EX_APPWINDOW
        << std::hex << std::showbase << dialog->exStyle;
    EXPECT_TRUE(dialog->menu.IsNone());
    EXPECT_TRUE(dialog->windowClass.IsNone());
    EXPECT_EQ(dialog->title, "Quarrin");
    // The font is an optional of its own, so it needs the same stop before its fields are read.
    ASSERT_TRUE(dialog->font.has_value());
    EXPECT_EQ(dialog->font->pointSize, 8);
    EXPECT_EQ(dialog->font->typeface, "MS Sans Serif");
    EXPECT_EQ(dialog->font->weight, 0);
    EXPECT_EQ(dialog->font->italic, 0);
    EXPECT_EQ(dialog->font->charset, 1);
}

TEST(CompiledDialog, HasTheThreeButtonsInTabOrder)
{
    // One row per control. Rows are matched to the template's items by index, so their order is
    // the tab order being tested.
    struct Expected {
        DWORD id;
        const char* text;
        std::int16_t x, y, cx, cy;
        // Compared whole, so a stray bit fails as surely as a missing one: 0x40000000 | 0x10000000
        // | 0x00010000 is 0x50010000, and the default button adds 1.
        DWORD style;
    };
    // WS_CHILD | WS_VISIBLE | WS_TABSTOP, and BS_DEFPUSHBUTTON (1) or BS_PUSHBUTTON (0).
    const Expected expected[] = {
        {1, "OK", 260, 7, 50, 14, 0x50010001},
        {2, "Cancel", 260, 23, 50, 14, 0x50010000},
        {1000, "Test", 7, 7, 50, 14, 0x50010000},
    };
    const auto dialog = LoadMainDialog();
    ASSERT_TRUE(dialog.has_value());
    // The loop indexes both lists with the same i, so it may only run once their lengths are known
    // to agree.
    ASSERT_EQ(dialog->items.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE("control " + std::to_string(i) + ", \"" + expected[i].text + "\"");
        const DialogItemTemplate& item = dialog->items[i];
        EXPECT_EQ(item.id, expected[i].id);
        // A control's title can be text or an ordinal, so the expected string is wrapped as a name
        // before comparing.
        EXPECT_EQ(item.title, NameOrOrdinal::Name(expected[i].text));
        EXPECT_EQ(item.x, expected[i].x);
        EXPECT_EQ(item.y, expected[i].y);
        EXPECT_EQ(item.cx, expected[i].cx);
        EXPECT_EQ(item.cy, expected[i].cy);
        EXPECT_EQ(item.style, expected[i].style) << std::hex << std::showbase << item.style;
        EXPECT_EQ(item.exStyle, 0u);
        EXPECT_EQ(item.helpId, 0u);
        // The predefined button class, by its ordinal.
        EXPECT_EQ(item.windowClass, NameOrOrdinal::Ordinal(0x0080));
        EXPECT_TRUE(item.creationData.empty());
    }
}

}  // namespace
