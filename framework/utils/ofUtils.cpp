#include "ofUtils.h"

#include <sys/time.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <iomanip>
#include <sstream>

int currentLogLevel = OF_WARNING;

namespace {

// Wall-clock milliseconds in 32-bit arithmetic: seconds * 1000 wraps modulo 2^32,
// so only differences below 2^31 ms (about 24.8 days) are meaningful.
int32_t wallClockMillis() {
  timeval now;
  gettimeofday(&now, nullptr);
  uint32_t millis = static_cast<uint32_t>(now.tv_sec) * 1000u + static_cast<uint32_t>(now.tv_usec / 1000);
  return static_cast<int32_t>(millis);
}

int32_t startTime = wallClockMillis();

const char* const logPrefixes[] = {"OF_VERBOSE: ", "OF_NOTICE: ", "OF_WARNING: ", "OF_ERROR: ", "OF_FATAL_ERROR: "};

}  // namespace

int ofGetElapsedTimeMillis() {
  uint32_t elapsed = static_cast<uint32_t>(wallClockMillis()) - static_cast<uint32_t>(startTime);
  return static_cast<int32_t>(elapsed);
}

float ofGetElapsedTimef() {
  return static_cast<float>(ofGetElapsedTimeMillis()) / 1000.0f;
}

void ofResetElapsedTimeCounter() {
  startTime = wallClockMillis();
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
    start = source.find_first_not_of(delimiters, end);
    end = source.find_first_of(delimiters, start);
  }
  return tokens;
}

void ofLog(int level, const char* format, ...) {
  if (currentLogLevel > level) return;
  if (level >= OF_VERBOSE && level <= OF_FATAL_ERROR) fputs(logPrefixes[level], stdout);
  if (format) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
  }
  putchar('\n');
}
