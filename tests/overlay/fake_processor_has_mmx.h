#pragma once

// What the test's own processor reports, and how often the kernel asked.
struct FakeProcessor {
    bool reportsMmx = false;
    int queries = 0;
};

extern FakeProcessor g_fakeProcessor;
