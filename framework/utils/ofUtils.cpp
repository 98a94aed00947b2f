/*
 * Provides elapsed time, number formatting, string splitting and levelled logging. The time
 * functions share one start value, set at load and again by the reset; the int and float forms
 * derive from the 64-bit one. Logging filters on the global currentLogLevel and writes to standard
 * output.
 */
#include "ofUtils.h"

#include "ofMonotonicClock.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <iomanip>
#include <sstream>

int currentLogLevel = OF_WARNING;

namespace {

int64_t startTime = ofMonotonicMillis();

// Indexed by level, so the order must follow OF_VERBOSE (0) to OF_FATAL_ERROR (4).
const char* const logPrefixes[] = {"OF_VERBOSE: ", "OF_NOTICE: ", "OF_WARNING: ", "OF_ERROR: ", "OF_FATAL_ERROR: "};

}  // namespace

int64_t ofGetElapsedTimeMillis64() {
  return ofMonotonicMillis() - startTime;
}

int ofGetElapsedTimeMillis() {
  const int64_t elapsed = ofGetElapsedTimeMillis64();
  return elapsed > INT32_MAX ? INT32_MAX : static_cast<int>(elapsed);
}

float ofGetElapsedTimef() {
  return static_cast<float>(static_cast<double>(ofGetElapsedTimeMillis64()) / 1000.0);
}

void ofResetElapsedTimeCounter() {
  startTime = ofMonotonicMillis();
}

std::string ofToString(int value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

std::string ofToString(double value, int precision) {
  std::ostringstream out;
  out << std::fixed << std::setprecision(precision) << value;
  return out.str();
}

std::vector<std::string> ofSplitString(const std::string& source, const std::string& delimiters) {
  std::vector<std::string> tokens;
  size_t start = source.find_first_not_of(delimiters);
  size_t end = source.find_first_of(delimiters, start);
  while (start != std::string::npos) {
    tokens.push_back(source.substr(start, end == std::string::npos ? std::string::npos : end - start));
    // Once the last token reaches the end of source, end is npos, so this search yields npos too
    // and the loop stops.
    start = source.find_first_not_of(delimiters, end);
    end = source.find_first_of(delimiters, start);
  }
  return tokens;
}

void ofLog(int level, const char* format, ...) {
  if (currentLogLevel > level) return;
  // Levels outside the table print without a prefix instead of indexing past it.
  if (level >= OF_VERBOSE && level <= OF_FATAL_ERROR) fputs(logPrefixes[level], stdout);
  if (format) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
  }
  putchar('\n');
}
