// The kernel's inner loop in processor cycles a pixel, beside the throughput bound that llvm-mca
// gives for the same loop on this processor.
//
// The loop is taken from the kernel's own object file as the compiler left it: objdump
// disassembles BlendPixelsMmx, the innermost backward branch closes the loop, and llvm-mca
// (-mcpu=native) runs that loop 1000 times in its model of this processor. Its cycles a pass are
// the bound: what the loop costs when every pass issues as fast as the model lets it.
//
// The measured figure is nanoseconds a pixel at 1024x1024 times the core's clock. Virtual machines
// rarely let perf count cycles, and the time-stamp counter ticks at the nominal frequency, not at
// the one the core runs at, so the clock is measured here: a chain of dependent integer additions
// takes one cycle each on every x86 processor, and timing a long one gives the clock of this core
// now. Kernel turns and clock turns alternate; each figure is the fastest turn, so the ratio
// compares the two at one frequency on a machine whose speed drifts.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "blend_pixels_mmx.h"
#include "child_process.h"
#include "core_clock.h"
#include "run_in_child.h"

namespace {

constexpr int kSide = 1024;
constexpr int kTurns = 60;
constexpr char kKernelSymbol[] = "_Z14BlendPixelsMmxiiiiPjPKh";

using Clock = std::chrono::steady_clock;

// Cycles a nanosecond, from a chain of 2^21 dependent additions: long enough to be steady beside
// a 1024x1024 kernel turn.
double CoreGigahertz()
{
    return CoreCyclesPerNanosecond(1U << 18);
}

// Mixed alpha, as in the kernel's table: a quarter 0, a quarter 255, the rest between, in random
// order, so that the loop's alpha-0 handling is measured too.
std::vector<std::uint32_t> Source()
{
    std::mt19937 random(20261222);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kSide) * kSide);
    for (std::uint32_t& pixel : pixels) {
        const auto pick = random() % 4;
        const std::uint32_t a = pick == 0 ? 0u : pick == 1 ? 255u : 1u + static_cast<std::uint32_t>(random() % 255);
        pixel = (static_cast<std::uint32_t>(random()) & 0x00FFFFFFu) | (a << 24);
    }
    return pixels;
}

// Runs a tool with its output in a file, for at most 30 seconds; its output, or empty.
std::string Output(const std::vector<std::string>& arguments)
{
    char path[] = "/tmp/quarrin-kernel-cycles-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return "";
    close(fd);
    testing_support::ChildOptions options;
    options.log = path;
    pid_t child = testing_support::SpawnChild(arguments, options);
    int status = 0;
    const bool ended = child > 0 && WaitForChild(child, std::chrono::seconds(30), &status);
    if (!ended)
        testing_support::StopChild(child);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    unlink(path);
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text.str() : "";
}

struct Instruction {
    unsigned long address = 0;
    std::string text;  // mnemonic and operands, without objdump's comment
};

// The kernel's instructions as objdump shows them (AT&T syntax, no bytes).
std::vector<Instruction> Disassembly(const std::string& object)
{
    std::vector<Instruction> instructions;
    std::istringstream lines(
        Output({"objdump", "-d", "--no-show-raw-insn", std::string("--disassemble=") + kKernelSymbol, object}));
    std::string line;
    while (std::getline(lines, line)) {
        // "  70:\tmovzbl 0x3(%r9),%esi"
        const std::size_t colon = line.find(":\t");
        if (colon == std::string::npos || line.find_first_not_of(" 0123456789abcdef") != colon)
            continue;
        Instruction instruction;
        instruction.address = std::strtoul(line.c_str(), nullptr, 16);
        instruction.text = line.substr(colon + 2);
        const std::size_t comment = instruction.text.find('#');
        if (comment != std::string::npos)
            instruction.text.resize(comment);
        while (!instruction.text.empty() && instruction.text.back() == ' ')
            instruction.text.pop_back();
        instructions.push_back(instruction);
    }
    return instructions;
}

// The innermost loop: the conditional jump back over the fewest bytes, as a block llvm-mca reads,
// its jump aimed at a label. Empty when there is none.
std::string InnerLoop(const std::vector<Instruction>& instructions)
{
    std::size_t best = instructions.size();
    unsigned long bestTarget = 0, bestSpan = std::numeric_limits<unsigned long>::max();
    for (std::size_t i = 0; i < instructions.size(); ++i) {
        const std::string& text = instructions[i].text;
        if (text.size() < 2 || text[0] != 'j' || text.rfind("jmp", 0) == 0)
            continue;
        const std::size_t operand = text.find_first_of(" \t");
        if (operand == std::string::npos)
            continue;
        const unsigned long target = std::strtoul(text.c_str() + operand, nullptr, 16);
        if (target < instructions[i].address && instructions[i].address - target < bestSpan) {
            bestSpan = instructions[i].address - target;
            bestTarget = target;
            best = i;
        }
    }
    if (best == instructions.size())
        return "";
    std::string loop = "loop:\n";
    for (std::size_t i = 0; i < best; ++i)
        if (instructions[i].address >= bestTarget)
            loop += "\t" + instructions[i].text + "\n";
    const std::string& jump = instructions[best].text;
    loop += "\t" + jump.substr(0, jump.find_first_of(" \t")) + " loop\n";
    return loop;
}

struct Bound {
    double cyclesPerPass = 0;
    int instructions = 0;
    std::string why;  // when there is no bound
};

Bound McaBound(const std::string& object)
{
    Bound bound;
    const std::string loop = InnerLoop(Disassembly(object));
    if (loop.empty()) {
        bound.why = "the kernel's loop was not found (is objdump there?)";
        return bound;
    }
    char path[] = "/tmp/quarrin-kernel-loop-XXXXXX.s";
    const int fd = mkstemps(path, 2);
    if (fd < 0 || write(fd, loop.data(), loop.size()) != static_cast<ssize_t>(loop.size())) {
        if (fd >= 0)
            close(fd);
        bound.why = "cannot write the loop for llvm-mca";
        return bound;
    }
    close(fd);
    const std::string report = Output({"llvm-mca", "-mcpu=native", "-iterations=1000", path});
    unlink(path);
    const auto number = [&](const std::string& field) {
        const std::size_t at = report.find(field);
        return at == std::string::npos ? -1.0 : std::atof(report.c_str() + at + field.size());
    };
    const double iterations = number("Iterations:"), cycles = number("Total Cycles:"),
                 instructions = number("Instructions:");
    if (iterations <= 0 || cycles <= 0) {
        bound.why = "llvm-mca did not run (the llvm package has it)";
        return bound;
    }
    bound.cyclesPerPass = cycles / iterations;
    bound.instructions = static_cast<int>(instructions / iterations);
    return bound;
}

}  // namespace

int main()
{
    const std::vector<std::uint32_t> source = Source();
    std::vector<std::uint32_t> destination(source.size());
    std::mt19937 random(7);
    for (std::uint32_t& pixel : destination)
        pixel = static_cast<std::uint32_t>(random());

    double bestNs = std::numeric_limits<double>::max(), bestCycles = std::numeric_limits<double>::max(), clock = 0;
    for (int turn = 0; turn < kTurns; ++turn) {
        const double before = CoreGigahertz();
        const auto start = Clock::now();
        BlendPixelsMmx(kSide, kSide, kSide, kSide, destination.data(),
                       reinterpret_cast<const std::uint8_t*>(source.data()));
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
                          (static_cast<double>(kSide) * kSide);
        const double after = CoreGigahertz();
        // The faster of the two clock turns beside it: a turn slowed by another process
        // understates the clock, never overstates it.
        const double gigahertz = std::max(before, after);
        bestNs = std::min(bestNs, ns);
        if (ns * gigahertz < bestCycles) {
            bestCycles = ns * gigahertz;
            clock = gigahertz;
        }
    }

    const Bound bound = McaBound(QUARRIN_KERNEL_OBJECT);
    std::printf(
        "\nThe kernel's inner loop at %dx%d, mixed alpha: fastest of %d turns, cycles from ns and the core clock\n"
        "measured beside each turn by a chain of dependent additions (perf's cycle counter is seldom there in a VM)\n",
        kSide, kSide, kTurns);
    std::printf("%-10s %12s %10s %14s %18s %14s\n", "loop", "ns / pixel", "clock GHz", "cycles / pixel",
                "llvm-mca bound", "cycles / bound");
    if (bound.cyclesPerPass > 0)
        std::printf("%-10s %12.3f %10.2f %14.2f %18.2f %13.2fx\n", "MMX", bestNs, clock, bestCycles,
                    bound.cyclesPerPass, bestCycles / bound.cyclesPerPass);
    else
        std::printf("%-10s %12.3f %10.2f %14.2f   (no bound: %s)\n", "MMX", bestNs, clock, bestCycles,
                    bound.why.c_str());
    if (bound.cyclesPerPass > 0)
        std::printf(
            "(llvm-mca -mcpu=native: %d instructions a pass, the loop as objdump shows it in the kernel's object)\n",
            bound.instructions);
    return 0;
}
