// The Debian package `make package` builds, as lintian and dpkg see it. The
// install.package_into_scratch_dir test builds it first, and install.into_scratch_destdir installs
// the tree it is compared with.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run_command.h"

namespace {

namespace fs = std::filesystem;

const fs::path kInstalledPrefix = QUARRIN_INSTALL_ROOT;

// The one package in the folder the set-up test built it in.
fs::path ThePackage()
{
    std::vector<fs::path> packages;
    for (const fs::directory_entry& entry : fs::directory_iterator(QUARRIN_PACKAGE_DIR))
        if (entry.path().extension() == ".deb")
            packages.push_back(entry.path());
    EXPECT_EQ(packages.size(), 1u) << "packages in " << QUARRIN_PACKAGE_DIR;
    return packages.empty() ? fs::path() : packages.front();
}

TEST(Package, LintianHasNoErrorWarningOrInformationalTagForIt)
{
    const fs::path package = ThePackage();
    ASSERT_FALSE(package.empty());
    const CommandResult lintian = RunCommand(
        {"lintian", "--display-info", "--fail-on", "error,warning", package.string()}, {{"LC_ALL", "C.UTF-8"}});
    EXPECT_EQ(lintian.exitStatus, 0) << lintian.out;
    // Every tag comes on stdout; stderr has only lintian's own notes (one, when run as root). A
    // build that does not fortify (Debug, sanitized) draws the one tag that says so, and only that.
    std::string tags = lintian.out;
    if (!QUARRIN_FORTIFIED) {
        const std::string unfortified = "I: quarrin: hardening-no-fortify-functions [usr/bin/quarrin]\n";
        if (tags == unfortified)
            tags.clear();
    }
    EXPECT_EQ(tags, "");
    for (const std::string& line : Lines(lintian.err))
        EXPECT_EQ(line, "running with root privileges is not recommended!");
}

TEST(Package, DependsOnTheDialogsFontBesideTheLibrariesItLinks)
{
    const fs::path package = ThePackage();
    ASSERT_FALSE(package.empty());
    const CommandResult depends = RunCommand({"dpkg-deb", "--field", package.string(), "Depends"});
    ASSERT_EQ(depends.exitStatus, 0) << depends.err;
    std::set<std::string> names;
    std::istringstream list(depends.out);
    for (std::string entry; std::getline(list, entry, ',');) {
        const std::size_t start = entry.find_first_not_of(' ');
        if (start != std::string::npos)
            names.insert(entry.substr(start, entry.find_first_of(" \n", start) - start));
    }
    // The dialog's font falls back to DejaVu Sans, which no library the program links pulls in.
    EXPECT_EQ(names.count("fonts-dejavu-core"), 1u) << depends.out;
    // dpkg-shlibdeps found the libraries.
    for (const char* library : {"libc6", "libx11-6", "libxft2"})
        EXPECT_EQ(names.count(library), 1u) << library << " in " << depends.out;
}

TEST(Package, HoldsUnderUsrTheFilesMakeInstallPutsThere)
{
    const fs::path package = ThePackage();
    ASSERT_FALSE(package.empty());
    // "-rw-r--r-- root/root  337 2026-12-22 10:52 ./usr/share/applications/quarrin.desktop"
    const CommandResult contents = RunCommand({"dpkg-deb", "--contents", package.string()}, {{"LC_ALL", "C"}});
    ASSERT_EQ(contents.exitStatus, 0) << contents.err;
    std::set<std::string> packaged;
    for (const std::string& line : Lines(contents.out)) {
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.substr(11, 10), "root/root ") << line;
        if (line.front() == '-')
            packaged.insert(line.substr(line.find(" ./") + 3));
    }
    std::set<std::string> installed;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kInstalledPrefix))
        if (!entry.is_directory())
            installed.insert(("usr" / fs::relative(entry.path(), kInstalledPrefix)).string());
    EXPECT_EQ(packaged, installed);
}

}  // namespace
