#pragma once

// Whether the processor reports the MMX packed-integer instructions. The blend kernel asks on
// every call. It is a function of its own, in a file of its own, so that a test binary can link a
// version that answers as a processor without MMX would; the shipped program has no switch for it.
bool ProcessorHasMmx();
