#pragma once

// Large blocks of memory straight from the system, kept when given back for the next block of
// about their size. A block the size of a screen picture would be first touched a page at a time,
// and each first touch is a page fault that costs more than the work done on the page: a new
// block has its pages made at once, in large pages where the system has them, and a block used
// again is already there. Thread-safe: the framework's allocator takes its large blocks here.

#include <cstddef>

namespace memory {

// Blocks below this size are left to malloc, which keeps them without help.
inline constexpr std::size_t kReusedBlockThreshold = 64 * 1024;

struct Block {
    void* address = nullptr;  // page-aligned; null when the system had no memory
    std::size_t bytes = 0;    // what the block holds, at least what was asked
};

// A block of at least bytes: one given back before if it fits, else new (and then zero). Its
// contents are whatever the last user left.
Block TakeBlock(std::size_t bytes);

// Keeps the block for a later TakeBlock, or returns it to the system when enough are kept.
void GiveBackBlock(Block block);

// Makes every page of memory just mapped now, rather than one fault at a time as each is first
// touched; for memory that is about to be written whole.
void PrepareFreshPages(void* address, std::size_t bytes);

}  // namespace memory
