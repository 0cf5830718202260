#pragma once

// The processor's core clock in cycles per nanosecond, as fast as it ran while a chain of
// dependent integer adds (one a cycle on every x86 processor since the 486) was timed. Virtual
// machines seldom expose the hardware cycle counter, and the time-stamp counter ticks at a
// fixed rate whatever the core's clock, so the benchmark times this beside the rows and turns
// their nanoseconds into cycles with it. 0 on processors it cannot time.
// passes: how many times the chain's 8 adds run; a longer chain is steadier and takes longer
// (4096 passes take about 10 microseconds).
double CoreCyclesPerNanosecond(unsigned passes = 4096);
