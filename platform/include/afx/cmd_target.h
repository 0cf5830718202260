#pragma once

// The root of every class that takes messages or commands: it has a message map and routes
// commands through it.

#include "afx/message_map.h"

class CCmdTarget {
public:
    CCmdTarget() = default;
    virtual ~CCmdTarget();
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    virtual const AfxMessageMap* GetMessageMap() const;
    // Runs the handler of the command (a WM_COMMAND with that id and notification code) if this
    // object's map has one; TRUE when it did.
    virtual BOOL OnCmdMsg(UINT id, UINT code);

protected:
    static const AfxMessageMap* GetThisMessageMap();
    // Calls an entry's handler on this object as its shape says; the result for CursorVoid.
    LRESULT CallHandler(const AfxMessageMapEntry& entry);
};
