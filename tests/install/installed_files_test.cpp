// The tree one `make install DESTDIR=... PREFIX=/usr` leaves, as a desktop, a software centre and
// man would read it. The install.into_scratch_destdir test puts it in place first.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ico_file_reader.h"
#include "png_file.h"
#include "run_command.h"

namespace {

namespace fs = std::filesystem;
using testing_support::PngPixels;
using testing_support::ReadPng;

const fs::path kPrefix = QUARRIN_INSTALL_ROOT;
const fs::path kDesktopEntry = kPrefix / "share/applications/quarrin.desktop";
const fs::path kManualPage = kPrefix / "share/man/man1/quarrin.1.gz";
const fs::path kMetainfoFolder = kPrefix / "share/metainfo";
const fs::path kMetainfo = kMetainfoFolder / "io.github.quarrin.quarrin.metainfo.xml";
const fs::path kCopyright = kPrefix / "share/doc/quarrin/copyright";
const fs::path kChangelog = kPrefix / "share/doc/quarrin/changelog.gz";
constexpr int kIconSizes[] = {16, 32, 48};

fs::path IconPath(int size, const std::string& name = "quarrin")
{
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    return kPrefix / "share/icons/hicolor" / folder / "apps" / (name + ".png");
}

// The keys of the [Desktop Entry] group.
std::map<std::string, std::string> ReadDesktopEntry(const fs::path& path)
{
    std::map<std::string, std::string> keys;
    std::ifstream in(path);
    std::string line;
    bool inGroup = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.front() == '[') {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        const auto equals = line.find('=');
        if (inGroup && equals != std::string::npos && line.front() != '#')
            keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return keys;
}

// Colours of a picture, every fully transparent pixel counted as one colour.
std::set<std::uint32_t> ColoursOf(const std::vector<std::uint32_t>& pixels)
{
    std::set<std::uint32_t> colours;
    for (std::uint32_t pixel : pixels)
        colours.insert((pixel >> 24) == 0 ? 0u : pixel);
    return colours;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Where the first element <tag> or <tag ...> starts; npos when there is none.
std::size_t FindElement(const std::string& xml, const std::string& tag)
{
    for (std::size_t open = xml.find("<" + tag); open != std::string::npos; open = xml.find("<" + tag, open + 1)) {
        const char next = xml[open + tag.size() + 1];
        if (next == '>' || next == ' ')
            return open;
    }
    return std::string::npos;
}

// The text of the first element <tag ...>text</tag>, or the value of an attribute of it: enough
// for the flat file the build writes, not a reader of XML.
std::string ElementText(const std::string& xml, const std::string& tag)
{
    const std::size_t open = FindElement(xml, tag);
    if (open == std::string::npos)
        return "";
    const std::size_t start = xml.find('>', open) + 1;
    const std::size_t end = xml.find("</" + tag + ">", start);
    return end == std::string::npos ? "" : xml.substr(start, end - start);
}

std::string AttributeOf(const std::string& xml, const std::string& tag, const std::string& attribute)
{
    const std::size_t open = FindElement(xml, tag);
    if (open == std::string::npos)
        return "";
    const std::size_t close = xml.find('>', open);
    const std::size_t name = xml.find(" " + attribute + "=\"", open);
    if (name == std::string::npos || name > close)
        return "";
    const std::size_t start = name + attribute.size() + 3;
    return xml.substr(start, xml.find('"', start) - start);
}

TEST(InstalledTree, HoldsTheProgramWhatDesktopsReadItsManualPageAndDocumentsAndNothingElse)
{
    std::set<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kPrefix))
        if (!entry.is_directory())
            files.insert(fs::relative(entry.path(), kPrefix).string());
    // No index cache of the icon theme among them: that is the system's to rebuild.
    const std::set<std::string> expected = {
        "bin/quarrin",
        "share/applications/quarrin.desktop",
        "share/icons/hicolor/16x16/apps/quarrin.png",
        "share/icons/hicolor/32x32/apps/quarrin.png",
        "share/icons/hicolor/48x48/apps/quarrin.png",
        "share/man/man1/quarrin.1.gz",
        "share/metainfo/io.github.quarrin.quarrin.metainfo.xml",
        "share/doc/quarrin/copyright",
        "share/doc/quarrin/changelog.gz",
    };
    EXPECT_EQ(files, expected);

    struct stat program {};
    ASSERT_EQ(stat((kPrefix / "bin/quarrin").c_str(), &program), 0);
    EXPECT_TRUE(S_ISREG(program.st_mode));
    EXPECT_EQ(program.st_mode & 0111, 0111u) << "the program is not executable by everyone";
}

TEST(InstalledTree, DesktopEntryPassesTheValidatorWithoutARemark)
{
    const CommandResult validated = RunCommand({"desktop-file-validate", kDesktopEntry.string()});
    EXPECT_EQ(validated.exitStatus, 0);
    // Errors, warnings and hints all come on stdout; a clean entry gets none.
    EXPECT_EQ(validated.out + validated.err, "");
}

TEST(InstalledTree, DesktopEntryStartsTheInstalledProgramWithTheInstalledIcon)
{
    std::map<std::string, std::string> keys = ReadDesktopEntry(kDesktopEntry);
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Name"], "Quarrin");
    EXPECT_EQ(keys["Terminal"], "false");
    EXPECT_FALSE(keys["Comment"].empty());
    EXPECT_FALSE(keys["Categories"].empty());

    // Exec names a program found on PATH: the one installed in bin/, with no arguments.
    EXPECT_EQ(keys["Exec"], "quarrin");
    EXPECT_TRUE(fs::is_regular_file(kPrefix / "bin" / keys["Exec"]));
    // Icon names the theme's icon in every size installed.
    ASSERT_FALSE(keys["Icon"].empty());
    for (int size : kIconSizes)
        EXPECT_TRUE(fs::is_regular_file(IconPath(size, keys["Icon"]))) << size;
}

TEST(InstalledTree, IconsAreTheSizesTheirFoldersName)
{
    for (int size : kIconSizes) {
        const PngPixels icon = ReadPng(IconPath(size));
        ASSERT_TRUE(icon.read) << IconPath(size);
        EXPECT_EQ(icon.width, size);
        EXPECT_EQ(icon.height, size);
    }
}

TEST(InstalledTree, IconsShowTheIconGroupsPictures)
{
    // The 16 and 32 pixel icons are the icon group's two images pixel for pixel.
    const std::vector<IcoFileImage> images = ReadIcoFile(QUARRIN_ICON_FILE);
    ASSERT_EQ(images.size(), 2u);
    std::set<std::uint32_t> groupColours;
    for (const IcoFileImage& image : images) {
        const std::vector<std::uint32_t> expected = DecodeFourBitImage(image);
        ASSERT_FALSE(expected.empty());
        const PngPixels icon = ReadPng(IconPath(image.width));
        ASSERT_TRUE(icon.read) << image.width;
        ASSERT_EQ(icon.pixels.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const bool bothClear = (expected[i] >> 24) == 0 && (icon.pixels[i] >> 24) == 0;
            if (!bothClear) {
                ASSERT_EQ(icon.pixels[i], expected[i]) << image.width << " px, pixel " << i;
            }
        }
        const std::set<std::uint32_t> colours = ColoursOf(expected);
        groupColours.insert(colours.begin(), colours.end());
    }
    // The 48 pixel icon is the same drawing one size up: the same colours, transparency included.
    const PngPixels large = ReadPng(IconPath(48));
    ASSERT_TRUE(large.read);
    EXPECT_EQ(ColoursOf(large.pixels), groupColours);
}

TEST(InstalledTree, MetainfoPassesTheValidatorWithoutARemark)
{
    // The file on its own, and the tree: validate-tree also finds the desktop entry it launches.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"appstreamcli", "validate", "--no-net", kMetainfo.string()},
          std::vector<std::string>{"appstreamcli", "validate-tree", "--no-net", kPrefix.parent_path().string()}}) {
        const CommandResult validated = RunCommand(command, {{"LC_ALL", "C.UTF-8"}});
        EXPECT_EQ(validated.exitStatus, 0) << command[1];
        // Pedantic remarks are counted in the summary line too, so a clean file gets only this.
        EXPECT_EQ(validated.out + validated.err, "\u2714 Validation was successful.\n") << command[1];
    }
}

TEST(InstalledTree, MetainfoIsTheOnlyOneThereAndNamesTheProgramItsEntryAndThisRelease)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(kMetainfoFolder))
        names.push_back(entry.path().filename().string());
    ASSERT_EQ(names, std::vector<std::string>{kMetainfo.filename().string()});

    const std::string xml = ReadFile(kMetainfo);
    // A software centre finds the file by its component id.
    EXPECT_EQ(ElementText(xml, "id") + ".metainfo.xml", kMetainfo.filename().string());
    EXPECT_EQ(AttributeOf(xml, "component", "type"), "desktop-application");
    EXPECT_EQ(ElementText(xml, "name"), ReadDesktopEntry(kDesktopEntry)["Name"]);
    EXPECT_EQ(ElementText(xml, "project_license"), "MIT");
    EXPECT_NE(xml.find("<content_rating type=\"oars-1.1\""), std::string::npos);

    // What it launches and provides is what was installed beside it.
    EXPECT_TRUE(fs::is_regular_file(kPrefix / "share/applications" / ElementText(xml, "launchable")))
        << ElementText(xml, "launchable");
    EXPECT_NE(xml.find("<launchable type=\"desktop-id\">"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(kPrefix / "bin" / ElementText(xml, "binary"))) << ElementText(xml, "binary");

    // The release is the version block's (the validator checks its date).
    EXPECT_EQ(AttributeOf(xml, "release", "version"), QUARRIN_VERSION);
}

TEST(InstalledTree, CopyrightFileStatesTheLicenceInLicenseWordForWord)
{
    const std::string copyright = ReadFile(kCopyright);
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u);
    // One paragraph for every file of the package, under the licence the next paragraph states.
    EXPECT_NE(copyright.find("\n\nFiles: *\nCopyright: "), std::string::npos) << copyright;
    EXPECT_NE(copyright.find("\nLicense: Expat\n\nLicense: Expat\n"), std::string::npos) << copyright;

    // The stand-alone licence paragraph's text, unindented: " ." is an empty line.
    const std::string heading = "\n\nLicense: Expat\n";
    const std::size_t paragraph = copyright.find(heading);
    ASSERT_NE(paragraph, std::string::npos) << copyright;
    std::istringstream lines(copyright.substr(paragraph + heading.size()));
    std::string text;
    std::string line;
    while (std::getline(lines, line) && !line.empty()) {
        ASSERT_EQ(line.front(), ' ') << line;
        text += (line == " ." ? "" : line.substr(1)) + "\n";
    }
    const std::string licence = ReadFile(QUARRIN_LICENSE_FILE);
    const std::size_t notice = licence.find("Permission is hereby granted");
    ASSERT_NE(notice, std::string::npos);
    EXPECT_EQ(text, licence.substr(notice));
}

TEST(InstalledTree, ChangelogAndManualPageAreCompressedAndTheChangelogsLatestEntryIsThisVersion)
{
    for (const fs::path& path : {kChangelog, kManualPage}) {
        const std::string bytes = ReadFile(path);
        ASSERT_GE(bytes.size(), 10u) << path;
        EXPECT_EQ(bytes.substr(0, 2), "\x1f\x8b") << path << " is not gzip";
        // -n: no time stamp in the header, so that two builds of one tree give the same package.
        EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << path;
    }
    const CommandResult changelog = RunCommand({"gzip", "-dc", kChangelog.string()});
    EXPECT_EQ(changelog.exitStatus, 0);
    EXPECT_EQ(changelog.out.rfind("quarrin (" QUARRIN_VERSION ") ", 0), 0u) << changelog.out;
}

TEST(InstalledTree, ManualPageReadsCleanlyWithManL)
{
    // --warnings has groff report what it could not lay out; a clean page gets no remark.
    const CommandResult page = RunCommand({"man", "--warnings", "-l", kManualPage.string()},
                                          {{"MANPAGER", "cat"}, {"MANWIDTH", "80"}, {"LC_ALL", "C.UTF-8"}});
    EXPECT_EQ(page.exitStatus, 0);
    EXPECT_EQ(page.err, "");
    EXPECT_NE(page.out.find("QUARRIN(1)"), std::string::npos) << page.out;
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "KEYS", "EXIT STATUS", "ENVIRONMENT"})
        EXPECT_NE(page.out.find(std::string("\n") + section + "\n"), std::string::npos) << section;
    EXPECT_NE(page.out.find("test.tga"), std::string::npos);
    EXPECT_NE(page.out.find("DISPLAY"), std::string::npos);
    // The footer carries the version the build read from the version block.
    EXPECT_NE(page.out.find("Quarrin " QUARRIN_VERSION), std::string::npos);
}

}  // namespace
