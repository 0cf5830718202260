// Writes the seed inputs of the resource parsers' fuzz targets from the program's own compiled
// resources: the whole file for the container, and each dialog template, icon group and icon
// image in it for the parsers of those.
//
// Usage: quarrin_fuzz_resource_seeds <folder>   (writes <folder>/<target>/<resource>)

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "resource_parse_checks.h"
#include "resources/compiled_resources.h"

extern "C" {
extern const unsigned char quarrin_resource_bytes[];
extern const std::size_t quarrin_resource_size;
}

namespace {

bool Write(const std::filesystem::path& file, std::span<const std::byte> bytes)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out{file, std::ios::binary | std::ios::trunc};
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder{argv[1]};
    const auto file = std::as_bytes(std::span{quarrin_resource_bytes, quarrin_resource_size});
    const auto resources = ParseCompiledResources(file);
    if (!resources) {
        std::fprintf(stderr, "%s: the program's compiled resources do not parse\n", argv[0]);
        return 1;
    }
    bool written = true;
    int seeds = 0;
    for (const ResourceParseTarget& target : kResourceParseTargets) {
        if (target.resourceType == 0) {
            written = Write(folder / target.name / "quarrin.res", file) && written;
            continue;
        }
        for (const CompiledResource& resource : *resources) {
            if (!resource.type.IsOrdinal(target.resourceType)) {
                continue;
            }
            const std::string name =
                resource.name.ordinal ? std::to_string(*resource.name.ordinal) : resource.name.name;
            written = Write(folder / target.name / ("resource_" + name), resource.data) && written;
            ++seeds;
        }
    }
    if (!written || seeds == 0) {
        std::fprintf(stderr, "%s: could not write the seeds to %s\n", argv[0], folder.c_str());
        return 1;
    }
    return 0;
}
