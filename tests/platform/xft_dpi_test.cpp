// Xft.dpi as the platform finds it in the text of an X resource database: through Xlib's resource
// manager, so that the resource file's syntax (comments, loose bindings, spacing, the last setting
// winning) means what it means to every other X program, and a value that is no dpi means none.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "x11/display/x11_desktop_scale.h"

namespace {

struct ResourceCase {
    const char* name;
    const char* resources;
    std::optional<double> dpi;  // nothing: the desktop's dpi falls back to 96
};

void PrintTo(const ResourceCase& c, std::ostream* out)
{
    *out << c.name;
}

class XftDpi : public testing::TestWithParam<ResourceCase> {};

TEST_P(XftDpi, IsReadAsXlibsResourceManagerReadsIt)
{
    const ResourceCase& c = GetParam();
    EXPECT_EQ(x11::XftDpiFromResources(c.resources), c.dpi) << "resources: \"" << c.resources << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Resources, XftDpi,
    testing::Values(
        // What desktops write, alone and among the other Xft settings.
        ResourceCase{"Alone", "Xft.dpi:\t192\n", 192.0},
        ResourceCase{"AmongOthers", "Xft.antialias:\t1\nXft.dpi:\t120\nXft.hinting:\t1\n*customization:\t-color\n",
                     120.0},
        ResourceCase{"Fractional", "Xft.dpi: 144.5\n", 144.5}, ResourceCase{"NoFinalNewline", "Xft.dpi: 168", 168.0},
        ResourceCase{"SpacesRoundTheColonAndAfterTheValue", "  Xft.dpi  :  192  \n", 192.0},
        // The resource manager's own rules.
        ResourceCase{"TheLastSettingWins", "Xft.dpi: 96\nXft.dpi: 192\n", 192.0},
        ResourceCase{"ALooseBindingCounts", "*dpi: 120\n", 120.0},
        ResourceCase{"TheClassNameCounts", "Xft.Dpi: 120\n", 120.0},
        ResourceCase{"TheFullNameBeatsALooseOne", "*dpi: 120\nXft.dpi: 144\n", 144.0},
        ResourceCase{"ACommentIsNoSetting", "! Xft.dpi: 192\n", std::nullopt},
        ResourceCase{"AnotherProgramsDpiIsNotXfts", "XTerm*dpi: 192\nXft.dpix: 192\n", std::nullopt},
        ResourceCase{"EmptyResources", "", std::nullopt}, ResourceCase{"NoXftDpi", "Xft.antialias: 1\n", std::nullopt},
        ResourceCase{"NotAResourceFileAtAll", "\x01\x02garbage without a colon", std::nullopt},
        // The accepted range's ends, and just past them.
        ResourceCase{"Lowest", "Xft.dpi: 48\n", 48.0}, ResourceCase{"Highest", "Xft.dpi: 768\n", 768.0},
        ResourceCase{"JustTooLow", "Xft.dpi: 47.9\n", std::nullopt},
        ResourceCase{"JustTooHigh", "Xft.dpi: 768.1\n", std::nullopt},
        // Values that are no dpi.
        ResourceCase{"Empty", "Xft.dpi:\n", std::nullopt}, ResourceCase{"Zero", "Xft.dpi: 0\n", std::nullopt},
        ResourceCase{"Negative", "Xft.dpi: -192\n", std::nullopt},
        ResourceCase{"Word", "Xft.dpi: high\n", std::nullopt},
        ResourceCase{"NumberThenUnit", "Xft.dpi: 192 dpi\n", std::nullopt},
        ResourceCase{"Percentage", "Xft.dpi: 200%\n", std::nullopt},
        ResourceCase{"DecimalComma", "Xft.dpi: 144,5\n", std::nullopt},
        ResourceCase{"Hexadecimal", "Xft.dpi: 0xC0\n", std::nullopt},
        ResourceCase{"Exponent", "Xft.dpi: 1.92e2\n", std::nullopt},
        ResourceCase{"Infinite", "Xft.dpi: inf\n", std::nullopt},
        ResourceCase{"NotANumber", "Xft.dpi: nan\n", std::nullopt},
        ResourceCase{"Huge", "Xft.dpi: 1000000000000000000000000\n", std::nullopt}),
    [](const testing::TestParamInfo<ResourceCase>& p) { return std::string(p.param.name); });

TEST(XftDpi, NoResourcesAtAllMeanNone)
{
    EXPECT_EQ(x11::XftDpiFromResources(nullptr), std::nullopt);
}

}  // namespace
