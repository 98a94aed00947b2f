#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ofConstants.h"

// Messages whose level is below this threshold are not printed (initially OF_WARNING).
extern int currentLogLevel;

// Milliseconds since program load or the last ofResetElapsedTimeCounter, on the
// monotonic clock (a change of the wall clock does not step it).
int64_t ofGetElapsedTimeMillis64();
// The same, held at INT32_MAX after 24.8 days instead of wrapping.
int ofGetElapsedTimeMillis();
// The same interval in seconds, with millisecond resolution.
float ofGetElapsedTimef();
void ofResetElapsedTimeCounter();

std::string ofToString(int value);
// Fixed notation with exactly `precision` digits after the decimal point.
std::string ofToString(double value, int precision);

// Maximal runs of characters not in `delimiters` (a set of characters), in order.
std::vector<std::string> ofSplitString(const std::string& source, const std::string& delimiters);

// printf-style line on standard output with the level's prefix ("OF_ERROR: ")
// when level >= currentLogLevel; a newline is always appended.
void ofLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Makes the executable's folder the working directory and the data root that
// folder followed by `root` (e.g. "../../../data/").
void ofSetDataPathRoot(std::string root);
// Puts the data root in front of relative paths; with `absolute`, a path that
// still does not start with "/" is made absolute against the working directory.
std::string ofToDataPath(std::string path, bool absolute = false);
