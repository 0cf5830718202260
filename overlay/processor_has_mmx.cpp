#include "processor_has_mmx.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

bool ProcessorHasMmx()
{
#if defined(__x86_64__) || defined(__i386__)
    // CPUID function 1 puts the feature flags in EDX; bit 23 is MMX. On a 32-bit processor too old
    // to have CPUID at all, __get_cpuid answers 0 and we count MMX as absent.
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0)
        return false;
    return (edx & 0x800000u) != 0;
#else
    // Other processor families have no CPUID query and no MMX: we count the facility as absent,
    // so the kernel blends nothing there and the copied screen block is drawn back unchanged.
    return false;
#endif
}
