#pragma once

// What every dialog test starts from: a fresh, empty folder made the current one, so that the Test
// button finds exactly the test.tga the test writes there, or none; and the main dialog, run
// modally as the program runs it while a driver thread acts as the user (dialog_driver.h).

#include <gtest/gtest.h>

#include <functional>

#include "dialog_driver.h"
#include "observed_blend_dlg.h"
#include "scratch_directory.h"

class DialogTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_scratch.Ok()) << "cannot make and enter a scratch folder"; }

    // Runs the dialog on this thread while drive acts on a driver thread (RunModal).
    ModalRun RunDialog(const std::function<void(DialogDriver&)>& drive) { return RunModal(m_dialog, drive); }

private:
    ScratchDirectory m_scratch;
    ObservedBlendDlg m_dialog;
};

template <class Param>
class DialogTestWithParam : public DialogTest, public testing::WithParamInterface<Param> {};
