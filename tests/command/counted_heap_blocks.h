#pragma once

// Heap blocks counted by the thread that makes them: this binary's own malloc family forwards to
// the C library's and, on a thread that is counting, adds one for each block it hands out and
// takes one off for each it frees. What a stretch of code leaves on the heap is then a count of
// blocks, whatever other threads allocate meanwhile and however the allocator lays them out.
//
// Not under AddressSanitizer, whose own allocator must stay in place: there Counted() is false and
// its leak check at exit stands in.

namespace command_test {

class CountedHeapBlocks {
public:
    // Counts on the calling thread from now until the object goes.
    CountedHeapBlocks();
    ~CountedHeapBlocks();
    CountedHeapBlocks(const CountedHeapBlocks&) = delete;
    CountedHeapBlocks& operator=(const CountedHeapBlocks&) = delete;

    static bool Counted();
    // Blocks this thread has allocated and not freed since the object was made (less those it
    // freed that were allocated before).
    long Net() const;
};

}  // namespace command_test
