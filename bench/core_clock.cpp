/*
 * Times a chain of dependent additions against the steady clock and divides the additions by the
 * elapsed nanoseconds.
 */
#include "core_clock.h"

#include <chrono>
#include <cstdint>

double CoreCyclesPerNanosecond(unsigned passCount)
{
#if defined(__x86_64__) || defined(__i386__)
    // 8 adds a pass, each waiting for the one before; the loop's own count runs beside them.
    std::uint32_t passes = passCount;
    // Keeping the sum in one register that each add both reads and writes is what stops the
    // processor from running the adds in parallel.
    std::uint32_t chain = 0;
    const auto start = std::chrono::steady_clock::now();
    asm volatile(
        "1:\n\t"
        "addl $1, %[chain]\n\t"
        "addl $1, %[chain]\n\t"
        "addl $1, %[chain]\n\t"
        "addl $1, %[chain]\n\t"
        "addl $1, %[chain]\n\t"
        "addl $1, %[chain]\n\t"
        "addl $1, %[chain]\n\t"
        "addl $1, %[chain]\n\t"
        "decl %[passes]\n\t"
        "jnz 1b\n\t"
        : [chain] "+r"(chain), [passes] "+r"(passes)
        :
        : "cc");
    const auto end = std::chrono::steady_clock::now();
    const double ns = std::chrono::duration<double, std::nano>(end - start).count();
    // 4096 passes make 32768 adds; if they take 8192 ns the result is 4.0. The test on ns avoids
    // dividing by zero when both clock readings are equal.
    return ns > 0 && passCount > 0 ? 8.0 * passCount / ns : 0;
#else
    static_cast<void>(passCount);
    return 0;
#endif
}
