#pragma once

// Message maps: each class that handles messages has a static constant table of entries, each the
// message, the notification code, the first and last control id, the handler's shape and the
// handler, ending in an empty entry. The map points to its base class's map; dispatch walks the
// chain from the most derived class up.

#include "win/messages.h"
#include "win/types.h"

class CCmdTarget;

// A handler as the shape says it was declared; only the member the shape names is set.
union AfxHandler {
    void (CCmdTarget::*voidVoid)();
    HCURSOR (CCmdTarget::*cursorVoid)();
};

enum class AfxShape : UINT {
    End = 0,     // the entry that ends a map
    VoidVoid,    // void Handler()
    CursorVoid,  // HCURSOR Handler()
};

struct AfxMessageMapEntry {
    UINT message;
    UINT code;     // for WM_COMMAND: the notification code
    UINT firstId;  // for WM_COMMAND: the range of control or command ids
    UINT lastId;
    AfxShape shape;
    AfxHandler handler;
};

struct AfxMessageMap {
    const AfxMessageMap* base;
    const AfxMessageMapEntry* entries;
};

// The first entry of the chain for a message (and, for WM_COMMAND, its code and id), or null.
const AfxMessageMapEntry* AfxFindMessageEntry(const AfxMessageMap* map, UINT message, UINT code, UINT id);

// The macros' tables are laid out as the rows they build, which the formatter would not keep.
// clang-format off
#define DECLARE_MESSAGE_MAP()                                 \
protected:                                                    \
    static const AfxMessageMap* GetThisMessageMap();          \
    const AfxMessageMap* GetMessageMap() const override;      \
                                                              \
private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                             \
    const AfxMessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); }  \
    const AfxMessageMap* theClass::GetThisMessageMap()                                     \
    {                                                                                      \
        using ThisClass [[maybe_unused]] = theClass;                                       \
        using TheBaseClass = baseClass;                                                    \
        static const AfxMessageMapEntry entries[] = {

#define END_MESSAGE_MAP()                                                      \
    {0, 0, 0, 0, AfxShape::End, {.voidVoid = nullptr}}                         \
    }                                                                          \
    ;                                                                          \
    static const AfxMessageMap map = {TheBaseClass::GetThisMessageMap(), entries}; \
    return &map;                                                               \
    }

#define ON_WM_PAINT()                         \
    {WM_PAINT, 0, 0, 0, AfxShape::VoidVoid,   \
     {.voidVoid = static_cast<void (CCmdTarget::*)()>(&ThisClass::OnPaint)}},

#define ON_WM_QUERYDRAGICON()                         \
    {WM_QUERYDRAGICON, 0, 0, 0, AfxShape::CursorVoid, \
     {.cursorVoid = static_cast<HCURSOR (CCmdTarget::*)()>(&ThisClass::OnQueryDragIcon)}},

// A command from a menu, an accelerator or a button (a button's click has notification code 0).
#define ON_COMMAND(id, handler)                          \
    {WM_COMMAND, 0, (id), (id), AfxShape::VoidVoid,      \
     {.voidVoid = static_cast<void (CCmdTarget::*)()>(&ThisClass::handler)}},

#define ON_BN_CLICKED(id, handler)                                \
    {WM_COMMAND, BN_CLICKED, (id), (id), AfxShape::VoidVoid,      \
     {.voidVoid = static_cast<void (CCmdTarget::*)()>(&ThisClass::handler)}},
// clang-format on
