// The TGA reader through its real path: the input is written as test.tga in a folder of this
// process's own, then read. Built twice: with QUARRIN_FUZZ_PIXEL_CAP, inputs whose header asks for
// a block above the cap but within the reader's limit are passed over, so that the campaign is not
// spent allocating and clearing blocks of up to 256 MiB; without it every input is read, the large
// blocks included.

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "read_tga_image.h"
#include "require_held.h"
#include "tga_read_check.h"

namespace {

std::string g_folder;

void RemoveFolder()
{
    std::string file = g_folder + "/" + kTgaFileName;
    ::unlink(file.c_str());
    ::rmdir(g_folder.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string{tmp && *tmp ? tmp : "/tmp"} + "/quarrin-fuzz-tga-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0) {
        std::perror("quarrin fuzz: cannot make a private folder for test.tga");
        std::exit(1);
    }
    g_folder = pattern;
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> file{data, size};
#ifdef QUARRIN_FUZZ_PIXEL_CAP
    const std::uint64_t declared = DeclaredPixelBytes(file);
    if (declared > QUARRIN_FUZZ_PIXEL_CAP && declared <= kMaxTgaPixelBytes) {
        return -1;  // left to the uncapped target; not kept in this one's corpus
    }
#endif
    RequireHeld(CheckTgaRead(file));
    return 0;
}
