/*
 * Tests number formatting and string splitting through tables of inputs and exact expected
 * results.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ofUtils.h"

namespace {

struct IntCase {
  int value;
  const char* text;
};

TEST(ToString, IntegersArePlainDecimal) {
  // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int and the
  // minus sign is a separate operator.
  const IntCase cases[] = {
      {-42, "-42"}, {0, "0"}, {7, "7"}, {1234567, "1234567"}, {-2147483647 - 1, "-2147483648"}, {2147483647, "2147483647"}};
  for (const IntCase& c : cases) EXPECT_EQ(ofToString(c.value), c.text) << c.value;
}

struct DoubleCase {
  double value;
  int precision;
  const char* text;
};

TEST(ToString, DoublesAreFixedWithExactDigits) {
  // 0.5 and 1.5 are exact ties in binary and round to the even digit, giving "0" and "2"; -0.4
  // rounds to zero but keeps its sign.
  const DoubleCase cases[] = {
      {9.87, 1, "9.9"},          {1.0, 2, "1.00"},     {7.0, 0, "7"},         {-3.14159, 3, "-3.142"},
      {1e20, 0, "100000000000000000000"}, {1e-7, 2, "0.00"}, {0.5, 0, "0"},  {1.5, 0, "2"},
      {-0.4, 0, "-0"},           {123.456, 6, "123.456000"}};
  for (const DoubleCase& c : cases) EXPECT_EQ(ofToString(c.value, c.precision), c.text) << c.value << " p" << c.precision;
}

struct SplitCase {
  const char* source;
  const char* delimiters;
  std::vector<std::string> tokens;
};

TEST(SplitString, YieldsMaximalRunsOfNonDelimiters) {
  // Each character of delimiters separates by itself, so " ," splits at both; an empty set matches
  // nothing, so "abc" stays whole.
  const SplitCase cases[] = {
      {"a,,b", ",", {"a", "b"}},
      {",a,b,", ",", {"a", "b"}},
      {"a b,c", " ,", {"a", "b", "c"}},
      {"", ",", {}},
      {"abc", "", {"abc"}},
      {"/usr/local/bin", "/", {"usr", "local", "bin"}},
      {"/a//b/prog", "/", {"a", "b", "prog"}},
      {",,,", ",", {}},
      {"x", ",", {"x"}},
      {"one two", ",", {"one two"}},
  };
  for (const SplitCase& c : cases) EXPECT_EQ(ofSplitString(c.source, c.delimiters), c.tokens) << '"' << c.source << '"';
}

}  // namespace
