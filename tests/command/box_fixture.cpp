/*
 * Gives each box test a desktop of known pixels and a shown owner window, with the test picture
 * removed before and after.
 */
#include "box_fixture.h"

#include "screen_fixture.h"
#include "tga_picture.h"

namespace command_test {

void BoxTest::SetUp()
{
    RemoveTestTga();
    probe.FillRoot(DesktopPattern);
    owner = std::make_unique<OwnerWindow>("Quarrin command box owner", kOwnerX, kOwnerY, kOwnerWidth, kOwnerHeight,
                                          RGB(0, 255, 255));
    ASSERT_TRUE(owner->Shown());
}

void BoxTest::TearDown()
{
    owner.reset();
    RemoveTestTga();
}

}  // namespace command_test
