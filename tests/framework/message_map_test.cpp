// Message maps: dispatch walks from the most derived class's map up its bases, matches a command
// by notification code and id range, and calls the handler with the shape it was declared with.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx/afx.h"

namespace {

std::vector<std::string> g_calls;

// Through the root class, where the map is public.
const AfxMessageMap* MapOf(const CCmdTarget& target)
{
    return target.GetMessageMap();
}

class BaseTarget : public CCmdTarget {
public:
    void OnBaseCommand() { g_calls.push_back("base command"); }
    void OnShared() { g_calls.push_back("base shared"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BaseTarget, CCmdTarget)
    ON_COMMAND(10, OnBaseCommand)
    ON_COMMAND(20, OnShared)
END_MESSAGE_MAP()

class DerivedTarget : public BaseTarget {
public:
    void OnClicked() { g_calls.push_back("clicked"); }
    void OnShared() { g_calls.push_back("derived shared"); }
    void OnRange() { g_calls.push_back("range"); }
    HCURSOR OnQueryDragIcon()
    {
        g_calls.push_back("drag icon");
        return reinterpret_cast<HCURSOR>(static_cast<UINT_PTR>(0x1234));
    }
    void OnPaint() { g_calls.push_back("paint"); }
    LRESULT Call(const AfxMessageMapEntry& entry) { return CallHandler(entry); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DerivedTarget, BaseTarget)
    ON_BN_CLICKED(1000, OnClicked)
    ON_COMMAND(20, OnShared){WM_COMMAND,
                             0,
                             30,
                             39,
                             AfxShape::VoidVoid,
                             {.voidVoid = static_cast<void (CCmdTarget::*)()>(&DerivedTarget::OnRange)}},
        ON_WM_QUERYDRAGICON() ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(MessageMap, CommandsFindTheMostDerivedHandlerAndFallBackToTheBase)
{
    struct Case {
        UINT id, code;
        BOOL handled;
        const char* call;
    };
    const Case cases[] = {
        {1000, BN_CLICKED, TRUE, "clicked"},
        {20, 0, TRUE, "derived shared"},  // the derived entry hides the base's
        {10, 0, TRUE, "base command"},    // only the base has it
        {30, 0, TRUE, "range"},
        {39, 0, TRUE, "range"},
        {40, 0, FALSE, nullptr},
        {1000, 5, FALSE, nullptr},  // another notification from the same control
        {1001, BN_CLICKED, FALSE, nullptr},
    };
    DerivedTarget target;
    for (const Case& c : cases) {
        g_calls.clear();
        EXPECT_EQ(target.OnCmdMsg(c.id, c.code), c.handled) << "id " << c.id << " code " << c.code;
        if (c.call != nullptr)
            EXPECT_EQ(g_calls, std::vector<std::string>{c.call}) << "id " << c.id;
        else
            EXPECT_TRUE(g_calls.empty()) << "id " << c.id;
    }
}

TEST(MessageMap, MessagesAreFoundByMessageAndCalledWithTheirShape)
{
    DerivedTarget target;
    const AfxMessageMapEntry* drag = AfxFindMessageEntry(MapOf(target), WM_QUERYDRAGICON, 0, 0);
    ASSERT_NE(drag, nullptr);
    g_calls.clear();
    EXPECT_EQ(target.Call(*drag), 0x1234);
    EXPECT_EQ(g_calls, std::vector<std::string>{"drag icon"});

    const AfxMessageMapEntry* paint = AfxFindMessageEntry(MapOf(target), WM_PAINT, 0, 0);
    ASSERT_NE(paint, nullptr);
    g_calls.clear();
    EXPECT_EQ(target.Call(*paint), 0);
    EXPECT_EQ(g_calls, std::vector<std::string>{"paint"});

    EXPECT_EQ(AfxFindMessageEntry(MapOf(target), WM_CLOSE, 0, 0), nullptr);
    // The base's map is the derived map's base; the root's map has no base and no entries.
    EXPECT_EQ(MapOf(target)->base, MapOf(BaseTarget()));
    const AfxMessageMap* root = MapOf(target)->base->base;
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->base, nullptr);
    EXPECT_EQ(root->entries[0].shape, AfxShape::End);
}

}  // namespace
