// The installed program carries the hardening the build asks for, as readelf shows it, so that a
// later change of flags cannot drop a part of it without a test failing. The install is not
// stripped, so the program's own symbols are there to check.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run_command.h"

// A build configured without the hardening (QUARRIN_HARDEN=OFF) has none of it to check.
#define SKIP_UNLESS_HARDENED()                                                \
    do {                                                                      \
        if (!QUARRIN_HARDENED)                                                \
            GTEST_SKIP() << "this build is configured without the hardening"; \
    } while (false)

namespace {

namespace fs = std::filesystem;

const fs::path kProgram = fs::path(QUARRIN_INSTALL_ROOT) / "bin/quarrin";

std::string Readelf(const std::vector<std::string>& options)
{
    std::vector<std::string> command = {"readelf", "--wide"};
    command.insert(command.end(), options.begin(), options.end());
    command.push_back(kProgram.string());
    const CommandResult result = RunCommand(command, {{"LC_ALL", "C"}});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    return result.out;
}

// The names among the dynamic symbols the program takes from other libraries.
std::set<std::string> ImportedSymbols()
{
    std::set<std::string> names;
    // "   12: 0000000000000000     0 FUNC    GLOBAL DEFAULT  UND __stack_chk_fail@GLIBC_2.4 (3)"
    const std::regex imported(R"(^\s*\d+:\s+[0-9a-f]+\s+\d+\s+\w+\s+\w+\s+\w+\s+UND\s+([^@\s]+))");
    for (const std::string& line : Lines(Readelf({"--dyn-syms"}))) {
        std::smatch match;
        if (std::regex_search(line, match, imported))
            names.insert(match[1]);
    }
    return names;
}

TEST(ProgramHardening, IsAPositionIndependentExecutable)
{
    SKIP_UNLESS_HARDENED();
    EXPECT_NE(Readelf({"--file-header"}).find("DYN (Position-Independent Executable file)"), std::string::npos);
    EXPECT_TRUE(std::regex_search(Readelf({"--dynamic"}), std::regex(R"(\(FLAGS_1\)\s+Flags:.* PIE)")));
}

TEST(ProgramHardening, BindsEverySymbolAtStartUpAndThenMakesTheRelocationsReadOnly)
{
    SKIP_UNLESS_HARDENED();
    // -z now: the dynamic linker resolves everything before main, so the whole GOT can be made
    // read-only (the GNU_RELRO segment) instead of only the part resolved without lazy binding.
    const std::string dynamic = Readelf({"--dynamic"});
    EXPECT_TRUE(std::regex_search(dynamic, std::regex(R"(\(FLAGS\)\s+.*BIND_NOW)"))) << dynamic;
    EXPECT_TRUE(std::regex_search(dynamic, std::regex(R"(\(FLAGS_1\)\s+Flags:.* NOW)"))) << dynamic;
    EXPECT_TRUE(
        std::regex_search(Readelf({"--program-headers"}), std::regex(R"(^\s*GNU_RELRO\s)", std::regex::multiline)));
}

TEST(ProgramHardening, CallsTheStackProtectorsFailureOnASmashedFrame)
{
    SKIP_UNLESS_HARDENED();
    EXPECT_EQ(ImportedSymbols().count("__stack_chk_fail"), 1u);
}

TEST(ProgramHardening, CallsTheCheckedCopiesOfTheCLibrarysFunctions)
{
    SKIP_UNLESS_HARDENED();
    if (!QUARRIN_FORTIFIED)
        GTEST_SKIP() << "this build does not fortify (it needs optimisation, and sanitizers do without)";
    std::vector<std::string> checked;
    for (const std::string& name : ImportedSymbols())
        if (name != "__stack_chk_fail" && std::regex_match(name, std::regex(R"(__\w+_chk)")))
            checked.push_back(name);
    EXPECT_FALSE(checked.empty()) << "no __*_chk function among the symbols the program imports";
}

TEST(ProgramHardening, EveryFunctionOfItsOwnThatOthersCanReachStartsWithEndbr64)
{
    SKIP_UNLESS_HARDENED();
    // Where .text is in the file: "  [15] .text  PROGBITS  0000000000006da0 006da0 022a7e ...".
    std::string textIndex;
    std::uint64_t textAddress = 0, textOffset = 0, textSize = 0;
    const std::regex section(R"(^\s*\[\s*(\d+)\]\s+\.text\s+PROGBITS\s+([0-9a-f]+)\s+([0-9a-f]+)\s+([0-9a-f]+))");
    for (const std::string& line : Lines(Readelf({"--section-headers"}))) {
        std::smatch match;
        if (std::regex_search(line, match, section)) {
            textIndex = match[1];
            textAddress = std::stoull(match[2], nullptr, 16);
            textOffset = std::stoull(match[3], nullptr, 16);
            textSize = std::stoull(match[4], nullptr, 16);
        }
    }
    ASSERT_FALSE(textIndex.empty()) << "no .text section";

    std::ifstream program(kProgram, std::ios::binary);
    ASSERT_TRUE(program);
    // The global and weak functions in .text: every one may be called through a pointer or from
    // another object, so each needs the marker. Local ones called only directly need none, and
    // the compiler leaves it off them (their .cold and .part pieces among them). _start comes
    // from the C library's start-up file, which is not built with the markers.
    const std::regex function(R"(^\s*\d+:\s+([0-9a-f]+)\s+\d+\s+FUNC\s+(GLOBAL|WEAK)\s+\w+\s+(\d+)\s+(.+)$)");
    std::set<std::string> checked;
    std::size_t count = 0;
    std::vector<std::string> unmarked;
    for (const std::string& line : Lines(Readelf({"--syms", "--demangle"}))) {
        std::smatch match;
        if (!std::regex_search(line, match, function) || match[3] != textIndex || match[4] == "_start")
            continue;
        const std::uint64_t address = std::stoull(match[1], nullptr, 16);
        ASSERT_GE(address, textAddress);
        ASSERT_LE(address + 4, textAddress + textSize) << match[4];
        program.seekg(static_cast<std::streamoff>(address - textAddress + textOffset));
        unsigned char bytes[4] = {};
        program.read(reinterpret_cast<char*>(bytes), sizeof bytes);
        ASSERT_TRUE(program) << match[4];
        const bool endbr64 = bytes[0] == 0xf3 && bytes[1] == 0x0f && bytes[2] == 0x1e && bytes[3] == 0xfa;
        if (!endbr64)
            unmarked.push_back(match[4]);
        checked.insert(match[4]);
        ++count;
    }
    EXPECT_TRUE(unmarked.empty()) << unmarked.size() << " of " << count
                                  << " functions start without ENDBR64, the first " << unmarked.front();
    // The entry point and the kernel are among those checked, so the check saw the program's code.
    EXPECT_EQ(checked.count("main"), 1u);
    EXPECT_EQ(std::count_if(checked.begin(), checked.end(),
                            [](const std::string& name) { return name.rfind("BlendPixelsMmx(", 0) == 0; }),
              1)
        << "BlendPixelsMmx not found among " << checked.size() << " functions";
}

}  // namespace
