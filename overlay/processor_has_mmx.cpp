#include "processor_has_mmx.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

#if defined(__i386__)
// Whether the processor has the CPUID instruction at all: it has when the ID bit (21) of EFLAGS
// can be changed. Asked without CPUID itself, so that the query below stays one instruction.
bool HasCpuid()
{
    unsigned int before = 0, after = 0;
    asm volatile(
        "pushfl\n\t"
        "pushfl\n\t"
        "popl  %0\n\t"
        "movl  %0, %1\n\t"
        "xorl  $0x200000, %0\n\t"
        "pushl %0\n\t"
        "popfl\n\t"
        "pushfl\n\t"
        "popl  %0\n\t"
        "popfl\n\t"
        : "=&r"(after), "=&r"(before)
        :
        : "cc");
    return ((before ^ after) & 0x200000u) != 0;
}
#endif

}  // namespace

bool ProcessorHasMmx()
{
#if defined(__x86_64__) || defined(__i386__)
    // CPUID function 1 puts the feature flags in EDX; bit 23 is MMX. Every processor with CPUID
    // answers function 1, so it is asked straight away: one CPUID instruction per call, which
    // matters where each one is a trap to a hypervisor. A 32-bit processor too old to have CPUID
    // counts as one without MMX; every 64-bit one has CPUID.
#if defined(__i386__)
    if (!HasCpuid())
        return false;
#endif
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    __cpuid(1, eax, ebx, ecx, edx);
    return (edx & 0x800000u) != 0;
#else
    // Other processor families have no CPUID query and no MMX: we count the facility as absent,
    // so the kernel blends nothing there and the copied screen block is drawn back unchanged.
    return false;
#endif
}
