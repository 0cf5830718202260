#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blend_kernel_table.h"

// The rows of the bench's kernel table that say they compute the program's blend rule, for tests
// that hold each of them to it; with an instruction set, only those that use it.
std::vector<const BlendKernel*> RuleRows(const char* instructionSet = nullptr);

// A test name for the row: its name with anything but letters and digits made an underscore.
std::string RowTestName(const testing::TestParamInfo<const BlendKernel*>& info);

// Skips the test (GTEST_SKIP) when the row cannot run on this machine, saying why.
#define SKIP_UNLESS_RUNNABLE(row)                                                   \
    do {                                                                            \
        if (const char* why = (row)->unavailable(); why != nullptr)                 \
            GTEST_SKIP() << (row)->name << " is left out on this machine: " << why; \
    } while (false)
