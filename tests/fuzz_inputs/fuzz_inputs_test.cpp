// Every input the fuzz targets keep, run through the check its target makes: the inputs that ever
// made a target fail (fuzz/regressions/<target>/) and the reader's hand-made seeds; and the
// program's own resources, which seed the parsers' targets.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "resource_parse_checks.h"
#include "scratch_directory.h"
#include "resources/compiled_resources.h"
#include "tga_read_check.h"

extern "C" {
extern const unsigned char quarrin_resource_bytes[];
extern const std::size_t quarrin_resource_size;
}

namespace {

namespace fs = std::filesystem;

using Check = std::function<std::string(std::span<const std::uint8_t>)>;

std::vector<std::uint8_t> ReadWholeFile(const fs::path& path)
{
    std::ifstream in{path, std::ios::binary};
    return {std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
}

// Runs check on every file in the folders (a folder that is not there holds none) and returns how
// many there were.
int CheckEveryFile(const std::vector<fs::path>& folders, const Check& check)
{
    int files = 0;
    for (const fs::path& folder : folders) {
        if (!fs::is_directory(folder)) {
            continue;
        }
        for (const fs::directory_entry& entry : fs::directory_iterator{folder}) {
            if (!entry.is_regular_file() || entry.path().filename().string().starts_with(".")) {
                continue;
            }
            const std::vector<std::uint8_t> bytes = ReadWholeFile(entry.path());
            EXPECT_EQ(check(bytes), "") << entry.path();
            ++files;
        }
    }
    return files;
}

Check ResourceCheck(std::string (*check)(std::span<const std::byte>))
{
    return [check](std::span<const std::uint8_t> bytes) { return check(std::as_bytes(bytes)); };
}

const fs::path kFuzz{QUARRIN_FUZZ_DIR};

// The reader reads test.tga of the current directory: each test runs in a new folder of its own.
class FuzzTgaInputs : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.Ok()); }

private:
    ScratchDirectory m_folder{"quarrin-fuzz-inputs"};
};

TEST_F(FuzzTgaInputs, KeptAndSeedInputsHoldThroughTheReader)
{
    const int files = CheckEveryFile({kFuzz / "regressions/tga_read", kFuzz / "seeds/tga_read"}, CheckTgaRead);
    EXPECT_GT(files, 0) << "no inputs in " << kFuzz / "seeds/tga_read";
}

// Each resource parser's kept inputs, then the program's own resources given to the same check.
TEST(FuzzResourceInputs, KeptInputsAndTheProgramsResourcesHold)
{
    const auto file = std::as_bytes(std::span{quarrin_resource_bytes, quarrin_resource_size});
    const auto resources = ParseCompiledResources(file);
    ASSERT_TRUE(resources.has_value()) << "the program's compiled resources do not parse";
    for (const ResourceParseTarget& target : kResourceParseTargets) {
        SCOPED_TRACE(target.name);
        CheckEveryFile({kFuzz / "regressions" / target.name}, ResourceCheck(target.check));
        int seeds = 0;
        if (target.resourceType == 0) {
            EXPECT_EQ(target.check(file), "");
            ++seeds;
        }
        for (const CompiledResource& resource : *resources) {
            if (target.resourceType != 0 && resource.type.IsOrdinal(target.resourceType)) {
                EXPECT_EQ(target.check(resource.data), "") << "resource " << resource.name.ordinal.value_or(0);
                ++seeds;
            }
        }
        EXPECT_GT(seeds, 0) << "the program has no resource for this target";
    }
}

}  // namespace
