#include "screen/screen.h"

#include "screen/screen_back_end.h"

namespace screen {

namespace {

// Tried in order.
constexpr const BackEnd* kBackEnds[] = {&kDesktopPortal, &kCompositedRoot, &kPlainRoot};

// The back end for the kind of screen this is now.
const BackEnd* Current()
{
    const ScreenKind now = CurrentScreenKind();
    for (const BackEnd* backEnd : kBackEnds)
        if (backEnd->serves == now)
            return backEnd;
    return nullptr;
}

}  // namespace

void SetUp(const Host& host)
{
    for (const BackEnd* backEnd : kBackEnds)
        if (backEnd->setUp != nullptr)
            backEnd->setUp(host);
}

bool Read(const Block& block, Rows rows)
{
    const BackEnd* backEnd = Current();
    return backEnd != nullptr && backEnd->read(block, rows);
}

bool Draw(const Block& block, Rows rows)
{
    const BackEnd* backEnd = Current();
    return backEnd != nullptr && backEnd->draw(block, rows);
}

}  // namespace screen
