// A program built without the resource bytes: it links (the platform's references to them are
// weak) and finds no resources.

#include <gtest/gtest.h>

#include "resources/load_icon_group.h"
#include "resources/resource_bytes.h"
#include "win/resources.h"

#include "resource.h"

namespace {

TEST(ProgramWithoutResources, HasAModuleThatFindsNothing)
{
    HMODULE module = GetModuleHandleA(nullptr);
    EXPECT_NE(module, nullptr);
    EXPECT_EQ(FindResourceA(module, MAKEINTRESOURCEA(IDD_BLEND_DIALOG), RT_DIALOG), nullptr);
    EXPECT_EQ(FindResourceA(module, MAKEINTRESOURCEA(1), RT_VERSION), nullptr);
    EXPECT_FALSE(FindResourceBytes(module, 14, IDR_MAINFRAME).has_value());
    EXPECT_FALSE(LoadIconGroupImages(module, IDR_MAINFRAME).has_value());
}

}  // namespace
