// The program's application object: the one instance, made before main, and its message map.

#include <gtest/gtest.h>

#include "blend_app.h"

namespace {

// The framework's own application map, which the program's chains to, without making a second
// application object.
struct WinAppMap : CWinApp {
    using CWinApp::GetThisMessageMap;
};
const AfxMessageMap* FrameworkApplicationMap()
{
    return WinAppMap::GetThisMessageMap();
}

TEST(ApplicationObject, IsTheProcesssApplicationFromBeforeMain)
{
    EXPECT_EQ(AfxGetApp(), &theApp);
    EXPECT_EQ(theApp.m_pszAppName, nullptr);
}

TEST(ApplicationObject, SendsTheHelpCommandToTheFrameworksHelp)
{
    const CCmdTarget& target = theApp;
    const AfxMessageMapEntry* entry = AfxFindMessageEntry(target.GetMessageMap(), WM_COMMAND, 0, ID_HELP);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->handler.voidVoid, static_cast<void (CCmdTarget::*)()>(&CWinApp::OnHelp));
    EXPECT_TRUE(theApp.OnCmdMsg(ID_HELP, 0));
    EXPECT_FALSE(theApp.OnCmdMsg(ID_HELP + 1, 0));
    // Its own map has that one entry, and then the framework's.
    const AfxMessageMap* map = target.GetMessageMap();
    EXPECT_EQ(map->entries[1].shape, AfxShape::End);
    EXPECT_EQ(map->base, FrameworkApplicationMap());
}

}  // namespace
