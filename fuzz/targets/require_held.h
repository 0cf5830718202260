#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// A broken check ends the run the way a crash does, so that libFuzzer keeps the input.
inline void RequireHeld(const std::string& failure)
{
    if (!failure.empty()) {
        std::fprintf(stderr, "quarrin fuzz check failed: %s\n", failure.c_str());
        std::abort();
    }
}
