// The interaction mode's command line: defaults, every setting, and a clear
// message for each kind of mistake.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InteractionSettings.h"

namespace {

// Runs lists of arguments through the command line parser and checks its verdict, its error text
// and the settings it fills in. The table cases hold only the arguments; parse() puts a program
// name in front and the parameterised test compares the outcome. Two further tests go beyond the
// table: one reads parsed fields back next to a default-constructed InteractionSettings, the other
// searches the usage text.
struct ParseCase {
    const char* name;
    std::vector<const char*> args;
    bool ok;
    const char* message;  // part of the error, or of nothing when ok
};

bool parse(const std::vector<const char*>& args, InteractionSettings& settings, std::string& error) {
    // The parser expects main's layout, with the program name in slot 0 and the first argument
    // after it.
    std::vector<const char*> argv{"handpointer"};
    argv.insert(argv.end(), args.begin(), args.end());
    // Unlike main's argv, this array has no null pointer after its last entry, so the parser has
    // to stop at argc.
    return parseInteractionArguments(static_cast<int>(argv.size()), argv.data(), settings, error);
}

class InteractionArguments : public ::testing::TestWithParam<ParseCase> {};

TEST_P(InteractionArguments, AcceptOrExplain) {
    const ParseCase& c = GetParam();
    InteractionSettings settings;
    std::string error;
    EXPECT_EQ(parse(c.args, settings, error), c.ok) << error;
    // The message is matched as a substring, so a case fixes only the wording it names and the
    // rest of the error may change freely.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
}

// The lambda makes the case name part of the test's name, so names must be unique in this list and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, InteractionArguments,
    ::testing::Values(
        ParseCase{"none", {}, true, ""}, ParseCase{"interact", {"--interact"}, true, ""},
        ParseCase{"every_setting",
                  {"--interact", "--zone-width=0.6", "--zone-height=0.4", "--zone-offset-x=0", "--zone-offset-y=-0.2",
                   "--press-distance=0.1", "--press-time=0.6", "--dwell-time=1.5", "--filter-cutoff=0.5",
                   "--filter-beta=0.01"},
                  true, ""},
        ParseCase{"unknown_option", {"--interact", "--zone-depth=1"}, false, "unknown option '--zone-depth=1'"},
        ParseCase{"stray_word", {"interact"}, false, "unexpected argument 'interact'"},
        ParseCase{"no_value", {"--interact", "--press-distance"}, false, "--press-distance=<0.03 to 0.3 m>"},
        ParseCase{"not_a_number", {"--interact", "--dwell-time=soon"}, false, "needs a number"},
        ParseCase{"trailing_text", {"--interact", "--zone-width=0.5m"}, false, "needs a number"},
        ParseCase{"too_large", {"--interact", "--zone-width=3"}, false, "--zone-width takes 0.1 to 1.5 m"},
        ParseCase{"too_small", {"--interact", "--press-time=0"}, false, "out of range"},
        ParseCase{"not_finite", {"--interact", "--filter-beta=nan"}, false, "needs a number"},
        ParseCase{"setting_without_mode", {"--dwell-time=1"}, false, "add --interact"}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(InteractionArguments, SetEachFieldAndKeepTheOthers) {
    InteractionSettings settings;
    std::string error;
    // A setting stands before --interact here, so the parser cannot reject it on sight: whether
    // the mode is missing is known only once all arguments are read.
    ASSERT_TRUE(parse({"--zone-width=0.6", "--interact", "--dwell-time=1.5", "--filter-cutoff=0.5"}, settings, error));
    const InteractionSettings defaults;
    EXPECT_TRUE(settings.enabled);
    EXPECT_FLOAT_EQ(settings.zoneWidth, 0.6f);
    EXPECT_FLOAT_EQ(settings.dwellTime, 1.5f);
    EXPECT_FLOAT_EQ(settings.filterMinCutoff, 0.5f);
    EXPECT_FLOAT_EQ(settings.zoneHeight, defaults.zoneHeight);
    EXPECT_FLOAT_EQ(settings.pressDistance, defaults.pressDistance);
    EXPECT_FALSE(defaults.enabled) << "off unless asked for";
    EXPECT_EQ(defaults.dwellTime, 0.0f) << "dwell click off by default";
}

TEST(InteractionArguments, UsageNamesEveryOptionWithItsDefault) {
    const std::string usage = interactionUsage();
    for (const char* option : {"--interact", "--zone-width=", "--zone-height=", "--zone-offset-x=", "--zone-offset-y=",
                               "--press-distance=", "--press-time=", "--dwell-time=", "--filter-cutoff=",
                               "--filter-beta="})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    // The number is spelled out, unlike the defaults compared above, so a change to that default
    // or to its formatting has to be made here too.
    EXPECT_NE(usage.find("(default 0.08)"), std::string::npos) << usage;
}

}  // namespace
