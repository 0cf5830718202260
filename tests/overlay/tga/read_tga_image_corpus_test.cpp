// Files made by other people's tools: each reads as its header says, with the block holding the
// file's bytes from offset 18 and zero where the file ends early.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "read_tga_image.h"
#include "tga_read_expectations.h"
#include "tga_read_test.h"

#ifndef QUARRIN_TGA_CORPUS_DIR
#error "QUARRIN_TGA_CORPUS_DIR must name the folder of real-world TGA files"
#endif

namespace {

// Empty fields between tabs are kept, but an empty last field is dropped, because getline finds
// nothing after the final tab. Such a row comes out shorter than the heading row.
std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream in{line};
    for (std::string field; std::getline(in, field, '\t');) {
        fields.push_back(field);
    }
    return fields;
}

// A file that cannot be opened gives an empty vector, not an error, so the caller must compare the
// size.
std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in{path, std::ios::binary};
    return {std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
}

// The heading row gives the column order; each later row's file is copied to the name the reader
// opens, in the fixture's temporary folder, and read there. A failed ASSERT here ends the test at
// that row, while a failed EXPECT lets the next file be tried.
TEST_F(TgaReadTest, CorpusFilesReadAsTheirManifestSays)
{
    const std::filesystem::path corpus{QUARRIN_TGA_CORPUS_DIR};
    if (!std::filesystem::is_directory(corpus)) {
        GTEST_SKIP() << "the real-world TGA files are not here (" << corpus
                     << "); they live beside the project, not in it";
    }
    std::ifstream manifest{corpus / "MANIFEST.tsv"};
    std::string line;
    ASSERT_TRUE(std::getline(manifest, line)) << "no MANIFEST.tsv in " << corpus;
    const std::vector<std::string> columns = SplitTabs(line);
    // A name that is not found gives columns.size(), one past the last index, so one check of the
    // largest index catches any missing column.
    const auto column = [&](const char* name) {
        return static_cast<std::size_t>(std::find(columns.begin(), columns.end(), name) - columns.begin());
    };
    const std::size_t dir = column("dir"), file = column("file"), size = column("size"), type = column("type"),
                      width = column("width"), height = column("height");
    ASSERT_LT(std::max({dir, file, size, type, width, height}), columns.size())
        << "MANIFEST.tsv lacks a column: " << line;

    int files = 0;
    while (std::getline(manifest, line)) {
        const std::vector<std::string> row = SplitTabs(line);
        // The indexes come from the heading row, and this row may have fewer fields.
        ASSERT_GT(row.size(), std::max({dir, file, size, type, width, height})) << line;
        const std::filesystem::path source = corpus / row[dir] / row[file];
        SCOPED_TRACE(source.string());

        const std::vector<std::uint8_t> bytes = ReadWholeFile(source);
        ASSERT_EQ(bytes.size(), std::stoul(row[size])) << "not the file the manifest describes";
        // The corpus files are read-only, and so would be a copy left from the last file.
        std::filesystem::remove(kTgaFileName);
        std::filesystem::copy_file(source, kTgaFileName);

        TgaHeader header;
        const TgaImage image = Read(header);

        ExpectHeaderIsFileStart(header, bytes);
        // For other types the manifest's width and height are not used.
        if (std::stoul(row[type]) == 2) {
            ExpectImageOfFileData(image, static_cast<std::uint32_t>(std::stoul(row[width])),
                                  static_cast<std::uint32_t>(std::stoul(row[height])), bytes);
        } else {
            EXPECT_EQ(image.result, TgaReadResult::RefusedType);
            ExpectNoImage(image);
        }
        ++files;
    }
    // A manifest with only its heading row would otherwise pass without reading anything.
    EXPECT_GT(files, 0) << "MANIFEST.tsv lists no files";
}

}  // namespace
