// The compiled resources parser on any bytes: what it accepts must stay within them.

#include <cstddef>
#include <cstdint>
#include <span>

#include "require_held.h"
#include "resource_parse_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    RequireHeld(CheckCompiledResourcesParse(std::as_bytes(std::span{data, size})));
    return 0;
}
