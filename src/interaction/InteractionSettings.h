#pragma once
// Everything the interaction mode can be tuned with, in one place, with defaults
// that work for an adult standing or seated 1 to 3.5 m from the sensor. Lengths
// are metres, times seconds. The zone figures are for an arm of kReferenceArmLength
// and scale with the user's own arm length.
#include <string>

// Shoulder to hand of an adult of about 1.75 m.
constexpr float kReferenceArmLength = 0.65f;

struct InteractionSettings {
    bool enabled = false;  // --interact

    // The interaction zone in front of the steering hand's shoulder, mapped to the
    // whole primary monitor. The centre lies zoneOffsetX towards the hand's own side
    // and zoneOffsetY above the shoulder (negative: below).
    float zoneWidth = 0.50f;
    float zoneHeight = 0.35f;
    float zoneOffsetX = 0.10f;
    float zoneOffsetY = -0.15f;

    // A push of the hand towards the screen, relative to its shoulder, by at least
    // pressDistance within pressTime presses the left button; pulling back by half of
    // it releases the button.
    float pressDistance = 0.08f;
    float pressTime = 0.5f;

    // The hand held within a small circle for this long clicks; 0 turns it off.
    float dwellTime = 0.0f;

    // The pointer's 1-euro filter: the cut-off frequency of a still pointer (Hz) and
    // how fast the cut-off rises with the pointer's speed (per pixel/s).
    float filterMinCutoff = 0.3f;
    float filterBeta = 0.0005f;
};

// One line per setting: its option, its default and what it does.
std::string interactionUsage();

// Reads the program's arguments (argv[1..argc-1]) into `settings`. Every argument
// must be --interact or one of the settings as --name=value (a setting needs
// --interact); on a bad argument returns false with a message naming it, its valid
// range and how to fix it.
bool parseInteractionArguments(int argc, const char* const* argv, InteractionSettings& settings,
                               std::string& error);
