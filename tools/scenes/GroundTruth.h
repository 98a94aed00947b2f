#pragma once
// What a rendered frame really contains, and the text file that carries it beside a
// recording (format in README.md).
#include "Body.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace scenes {

struct JointTruth {
    Vec3 real;        // mm: x right, y up, z away from the sensor
    Vec3 projective;  // pixel x, pixel y, depth mm
    bool visible = false;  // inside the image and not hidden behind something nearer
};

struct PersonTruth {
    int id = 0;             // 1 + index in the scene file
    int visiblePixels = 0;  // depth pixels with a reading that show this person
    JointTruth joints[kJointCount];
};

struct TruthFrame {
    int frameId = 0;            // as OpenNI numbers frames on playback: 1, 2, ...
    uint64_t timestampUs = 0;
    std::vector<PersonTruth> persons;
};

// Writes one frame's lines; false on a write error.
bool writeTruthFrame(std::FILE* out, const TruthFrame& frame);
bool writeTruthHeader(std::FILE* out, const std::string& sceneName, int frames, int persons);

// Reads a whole ground-truth file; the message names file and line on failure.
bool readTruthFile(const std::string& path, std::vector<TruthFrame>* frames, std::string* error);
bool parseTruth(const std::string& text, const std::string& sourceName, std::vector<TruthFrame>* frames,
                std::string* error);

}  // namespace scenes
