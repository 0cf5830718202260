// The file a portal's answer names: only a local file URI gives a path, decoded; anything odd
// gives none, and the read fails with a message instead of opening something else. No server
// needed.

#include <gtest/gtest.h>

#include <string>

#include "portal/portal_file_uri.h"

namespace {

struct UriCase {
    const char* name;
    std::string uri;
    std::string path;  // empty: refused
};

void PrintTo(const UriCase& c, std::ostream* out)
{
    *out << c.name;
}

class FileUri : public testing::TestWithParam<UriCase> {};

TEST_P(FileUri, GivesTheLocalPathOrNothing)
{
    EXPECT_EQ(portal::PathOfFileUri(GetParam().uri), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(Uris, FileUri,
                         testing::Values(UriCase{"Plain", "file:///home/someone/Pictures/Screenshot.png",
                                                 "/home/someone/Pictures/Screenshot.png"},
                                         UriCase{"OnLocalhost", "file://localhost/tmp/out.png", "/tmp/out.png"},
                                         UriCase{"Escaped", "file:///tmp/Bildschirmfoto%20vom%2001.%C3%84.png",
                                                 "/tmp/Bildschirmfoto vom 01.\xC3\x84.png"},
                                         UriCase{"OnAnotherHost", "file://elsewhere/tmp/out.png", ""},
                                         UriCase{"AnotherScheme", "https://example.org/out.png", ""},
                                         UriCase{"Relative", "file:out.png", ""}, UriCase{"Empty", "", ""},
                                         UriCase{"WithAQuery", "file:///tmp/out.png?size=1", ""},
                                         UriCase{"WithAFragment", "file:///tmp/out.png#top", ""},
                                         UriCase{"ACutEscape", "file:///tmp/out%2", ""},
                                         UriCase{"ABadEscape", "file:///tmp/out%zz", ""},
                                         UriCase{"AnEscapedNul", "file:///tmp/out%00.png", ""}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
