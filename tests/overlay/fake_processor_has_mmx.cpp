#include "fake_processor_has_mmx.h"

#include "processor_has_mmx.h"

FakeProcessor g_fakeProcessor;

// Stands in for the CPUID query in this test binary only.
bool ProcessorHasMmx()
{
    ++g_fakeProcessor.queries;
    return g_fakeProcessor.reportsMmx;
}
