/*
 * Parses the command line into InteractionSettings and builds the help text, both from the one
 * table kOptions. parseInteractionArguments walks the arguments and passes each setting to
 * parseSetting, which finds its row, converts the number, checks the range and stores it through
 * the row's member pointer. The first bad argument ends parsing with a message; settings stored
 * before it stay changed.
 */
#include "InteractionSettings.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// One row ties an option's name, without the dashes, to the float it sets; min and max are both
// allowed values.
struct Option {
    const char* name;
    float InteractionSettings::* field;
    float min, max;
    const char* unit;
    const char* help;
};

// The order here is the order of the help text. Defaults are not repeated: interactionUsage reads
// them from a fresh InteractionSettings.
const Option kOptions[] = {
    {"zone-width", &InteractionSettings::zoneWidth, 0.1f, 1.5f, "m", "width of the interaction zone"},
    {"zone-height", &InteractionSettings::zoneHeight, 0.1f, 1.5f, "m", "height of the interaction zone"},
    {"zone-offset-x", &InteractionSettings::zoneOffsetX, -1.0f, 1.0f, "m",
     "zone centre towards the hand's side of its shoulder"},
    {"zone-offset-y", &InteractionSettings::zoneOffsetY, -1.0f, 1.0f, "m",
     "zone centre above the shoulder (negative: below)"},
    {"press-distance", &InteractionSettings::pressDistance, 0.03f, 0.3f, "m",
     "push towards the screen that presses the left button"},
    {"press-time", &InteractionSettings::pressTime, 0.1f, 2.0f, "s", "the push must happen within this time"},
    {"dwell-time", &InteractionSettings::dwellTime, 0.0f, 10.0f, "s", "still hand clicks after this time (0: off)"},
    {"filter-cutoff", &InteractionSettings::filterMinCutoff, 0.01f, 10.0f, "Hz",
     "pointer filter cut-off while still (lower: steadier)"},
    {"filter-beta", &InteractionSettings::filterBeta, 0.0f, 1.0f, "s/px",
     "pointer filter speed response (higher: less lag)"},
};

// %g keeps six significant digits and drops trailing zeros, so 0.1f prints as 0.1 and not as its
// longer exact value.
std::string formatNumber(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

bool parseNumber(const char* text, float& value) {
    // strtod would give 0 for empty text with end at the terminator, which the check below would
    // accept.
    if (*text == '\0') return false;
    char* end = nullptr;
    // strtod sets errno on overflow but does not clear it on success, so an older error must be
    // wiped first.
    errno = 0;
    const double v = std::strtod(text, &end);
    // The whole text must be a number: "0.3m" stops at the m and fails. strtod also reads "inf"
    // and "nan", hence isfinite.
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    value = static_cast<float>(v);
    return true;
}

const Option* findOption(const std::string& name) {
    for (const Option& o : kOptions)
        if (name == o.name) return &o;
    return nullptr;
}

bool parseSetting(const std::string& arg, InteractionSettings& settings, std::string& error) {
    const size_t equals = arg.find('=');
    // Relies on the caller having checked for a leading "--". In "--press-time=0.4" the equals
    // sign is at 12, so 10 characters from index 2 give "press-time".
    const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const Option* option = findOption(name);
    if (!option) {
        error = "unknown option '" + arg + "'; the options are --interact and:\n" + interactionUsage();
        return false;
    }
    const std::string range = formatNumber(option->min) + " to " + formatNumber(option->max) + " " + option->unit;
    float value = 0;
    if (equals == std::string::npos || !parseNumber(arg.c_str() + equals + 1, value)) {
        error = "option '" + arg + "' needs a number: write --" + name + "=<" + range + ">";
        return false;
    }
    // Both sides are floats, so typing a limit such as 0.1 matches the table's 0.1f and passes.
    if (value < option->min || value > option->max) {
        error = "option '" + arg + "' is out of range: --" + name + " takes " + range;
        return false;
    }
    settings.*(option->field) = value;
    return true;
}

}  // namespace

std::string interactionUsage() {
    const InteractionSettings defaults;
    std::string text = "  --interact  interaction mode: zone pointer, press to click and drag\n";
    for (const Option& o : kOptions) {
        text += "  --" + std::string(o.name) + "=<" + formatNumber(o.min) + " to " + formatNumber(o.max) + " " +
                o.unit + ">  " + o.help + " (default " + formatNumber(defaults.*(o.field)) + ")\n";
    }
    return text;
}

bool parseInteractionArguments(int argc, const char* const* argv, InteractionSettings& settings,
                               std::string& error) {
    const char* firstSetting = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--interact") {
            settings.enabled = true;
        } else if (arg.rfind("--", 0) == 0 && arg.size() > 2) {
            if (!parseSetting(arg, settings, error)) return false;
            // Kept to name the offending option in the check after the loop, which runs last so
            // that --interact may stand before or after the settings.
            if (!firstSetting) firstSetting = argv[i];
        } else {
            error = "unexpected argument '" + arg + "'; the options are --interact and:\n" + interactionUsage();
            return false;
        }
    }
    if (firstSetting && !settings.enabled) {
        error = std::string("option '") + firstSetting + "' applies to the interaction mode only: add --interact";
        return false;
    }
    return true;
}
