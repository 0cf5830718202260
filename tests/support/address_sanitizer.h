#pragma once

// Whether this test binary runs under AddressSanitizer, which replaces malloc: a failed
// allocation aborts instead of returning null, and mallinfo cannot see its heap.
#if defined(__SANITIZE_ADDRESS__)
#define QUARRIN_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUARRIN_TEST_ASAN 1
#endif
#endif
