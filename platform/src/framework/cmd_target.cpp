/*
 * Finds the message-map entry for a message or command and calls its handler. OnCmdMsg starts the
 * search at the map GetMessageMap returns, AfxFindMessageEntry follows the base links, and
 * CallHandler makes the call. A class's own entries therefore win over its bases'.
 */
#include "afx/cmd_target.h"

namespace {
const AfxMessageMapEntry kNoEntries[] = {{0, 0, 0, 0, AfxShape::End, {.voidVoid = nullptr}}};
}  // namespace

const AfxMessageMapEntry* AfxFindMessageEntry(const AfxMessageMap* map, UINT message, UINT code, UINT id)
{
    for (; map != nullptr; map = map->base) {
        for (const AfxMessageMapEntry* entry = map->entries; entry->shape != AfxShape::End; ++entry) {
            if (entry->message != message)
                continue;
            // The code and id range count only for WM_COMMAND; other messages match on their
            // number alone.
            if (message != WM_COMMAND || (entry->code == code && id >= entry->firstId && id <= entry->lastId))
                return entry;
        }
    }
    return nullptr;
}

CCmdTarget::~CCmdTarget() = default;

const AfxMessageMap* CCmdTarget::GetThisMessageMap()
{
    // The null base ends the walk in AfxFindMessageEntry.
    static const AfxMessageMap map = {nullptr, kNoEntries};
    return &map;
}

const AfxMessageMap* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

BOOL CCmdTarget::OnCmdMsg(UINT id, UINT code)
{
    const AfxMessageMapEntry* entry = AfxFindMessageEntry(GetMessageMap(), WM_COMMAND, code, id);
    if (entry == nullptr)
        return FALSE;
    // The handler's result is dropped: a command reports only that it was handled.
    CallHandler(*entry);
    return TRUE;
}

LRESULT CCmdTarget::CallHandler(const AfxMessageMapEntry& entry)
{
    switch (entry.shape) {
    case AfxShape::VoidVoid: (this->*entry.handler.voidVoid)(); return 0;
    case AfxShape::CursorVoid: return reinterpret_cast<LRESULT>((this->*entry.handler.cursorVoid)());
    case AfxShape::End: break;
    }
    return 0;
}
