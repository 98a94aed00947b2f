/*
 * Tests the folder extraction as pure text, and the executable path lookup against this test
 * program's own path with buffers that are roomy, too small, exactly big enough or null.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ofExecutablePath.h"

namespace {

// "//x///y//" splits into "x" and "y"; the last piece, "y", is dropped despite the trailing
// slashes, giving "/x/".
TEST(ExecutableFolder, KeepsEveryPieceButTheLastAndCollapsesSeparators) {
  const struct {
    const char* path;
    const char* folder;
  } cases[] = {
      {"/a//b/prog", "/a/b/"},
      {"/Users/a/demo.app/Contents/MacOS/demo", "/Users/a/demo.app/Contents/MacOS/"},
      {"/app/bin/handpointer", "/app/bin/"},
      {"/prog", "/"},
      {"//x///y//", "/x/"},
      {"", "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(ofGetExecutableFolder(c.path), c.folder) << c.path;
}

// /proc/self/exe gives a path with symbolic links resolved, so the expected value is made
// canonical too.
const std::string thisExecutable = std::filesystem::canonical(THIS_EXECUTABLE).string();

TEST(ExecutablePath, IsTheRunningProgramsAbsolutePath) {
  char buffer[1024];
  uint32_t size = sizeof(buffer);
  ASSERT_EQ(ofGetExecutablePath(buffer, &size), 0);
  EXPECT_EQ(std::string(buffer), thisExecutable);
}

// readlink fills a buffer without terminating it: a buffer without room for the
// terminator must fail and report the full size needed.
TEST(ExecutablePath, ReportsTheSizeNeededWhenTheBufferIsTooSmall) {
  const uint32_t needed = static_cast<uint32_t>(thisExecutable.size()) + 1;
  for (uint32_t capacity : {1u, needed / 2, needed - 1}) {
    std::vector<char> buffer(capacity, 'x');
    uint32_t size = capacity;
    EXPECT_NE(ofGetExecutablePath(buffer.data(), &size), 0) << capacity;
    EXPECT_EQ(size, needed) << capacity;
  }
  // Exactly enough: readlink returns needed - 1, which is below the capacity and leaves the last
  // byte for the NUL.
  std::vector<char> exact(needed, 'x');
  uint32_t size = needed;
  ASSERT_EQ(ofGetExecutablePath(exact.data(), &size), 0);
  EXPECT_EQ(std::string(exact.data()), thisExecutable);

  // A null buffer with size 0 asks only for the size.
  uint32_t none = 0;
  EXPECT_NE(ofGetExecutablePath(nullptr, &none), 0);
  EXPECT_EQ(none, needed);
  EXPECT_NE(ofGetExecutablePath(nullptr, nullptr), 0);
}

}  // namespace
