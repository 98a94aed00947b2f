/*
 * Tests data-path resolution by copying a probe program into a scratch folder and running it as a
 * child process, because the result depends on where the executable lives and on the working
 * directory. Each test sends the probe a list of commands, starts it from a chosen folder and
 * compares its whole standard output. The cases cover the initial relative root, a root based on
 * the executable's folder, and paths too long for the 1024-byte buffers.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace fs = std::filesystem;

namespace {

// A private folder for copies of the probe, removed afterwards.
class DataPath : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "hp-data-path-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern must be a writable string.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // getcwd and /proc/self/exe report paths with symbolic links resolved, so the expected strings
    // need the canonical form.
    scratch = fs::canonical(pattern);
  }
  void TearDown() override { fs::remove_all(scratch); }

  // Copies the probe to `folder`/probe and returns its path.
  fs::path installProbe(const fs::path& folder) {
    fs::create_directories(folder);
    fs::path probe = folder / "probe";
    fs::copy_file(DATA_PATH_PROBE, probe);
    return probe;
  }

  // Runs `probe` with `commands`, started from `workingDirectory`; returns its stdout.
  std::string run(const fs::path& probe, const fs::path& workingDirectory, std::vector<std::string> commands) {
    hp::ChildResult result = hp::runInChild([&] {
      // Exit codes 90 and 91 tell a failed chdir from a failed execv; both fail the status check
      // below.
      if (chdir(workingDirectory.c_str()) != 0) return 90;
      std::vector<char*> argv{const_cast<char*>(probe.c_str())};
      for (std::string& command : commands) argv.push_back(command.data());
      argv.push_back(nullptr);
      execv(probe.c_str(), argv.data());
      return 91;
    });
    EXPECT_TRUE(result.exited && result.exitStatus == 0) << hp::describe(result);
    return result.out;
  }

  fs::path scratch;
};

struct Resolution {
  const char* path;
  bool absolute;
  std::string expected;
};

// Appends a command and its path to commands for each case and returns the lines the probe should
// print, in the same order.
std::string resolveAll(const std::vector<Resolution>& cases, std::vector<std::string>& commands) {
  std::string expected;
  for (const Resolution& c : cases) {
    commands.push_back(c.absolute ? "absolute" : "resolve");
    commands.push_back(c.path);
    expected += c.expected + "\n";
  }
  return expected;
}

// No "root" command is sent, so the initial root is in force. "../../../dat" gets the prefix
// because it does not match the root in full, while "../../../data/x" already starts with it.
TEST_F(DataPath, InitialRelativeRootPrefixesRelativePathsOnce) {
  const std::string cwd = scratch.string();
  const std::string root = "../../../data/";
  const std::vector<Resolution> cases = {
      {"openni/config/delvo_config.xml", false, root + "openni/config/delvo_config.xml"},
      {"openni/config/delvo_config.xml", true, cwd + "/" + root + "openni/config/delvo_config.xml"},
      {"", false, root},
      {"", true, cwd + "/" + root},
      {"/etc/x.xml", false, "/etc/x.xml"},
      {"/etc/x.xml", true, "/etc/x.xml"},
      {"C:file.xml", false, "C:file.xml"},
      {"C:file.xml", true, cwd + "/C:file.xml"},
      {"../../../data/x", false, "../../../data/x"},
      {"../../../data/", false, "../../../data/"},
      {"../../../dat", false, root + "../../../dat"},
      {"a", false, root + "a"},
      {"a", true, cwd + "/" + root + "a"},
      {":", false, root + ":"},
      {"./x", false, root + "./x"},
      {"data/x", false, root + "data/x"},
  };
  std::vector<std::string> commands;
  const std::string expected = resolveAll(cases, commands);
  EXPECT_EQ(run(installProbe(scratch / "bin"), scratch, commands), expected);
}

TEST_F(DataPath, RootFollowsTheExecutablesFolderWhichBecomesTheWorkingDirectory) {
  const fs::path probe = installProbe(scratch / "app" / "bin");
  // The root is joined as text, so the ".." parts stay unresolved in the expected paths.
  const std::string root = scratch.string() + "/app/bin/../../../data/";
  const std::string config = root + "openni/config/delvo_config.xml";
  const std::vector<Resolution> cases = {
      {"openni/config/delvo_config.xml", false, config},
      {"openni/config/delvo_config.xml", true, config},
      {config.c_str(), false, config},
      {config.c_str(), true, config},
      {"", false, root},
      {"/etc/x.xml", true, "/etc/x.xml"},
      {"C:file.xml", true, scratch.string() + "/app/bin/C:file.xml"},
  };
  // The first "cwd" shows the start folder "/", the second the folder that "root" moved to;
  // resolveAll then appends its commands after these.
  std::vector<std::string> commands = {"cwd", "root", "../../../data/", "cwd"};
  const std::string expected = "cwd:/\ncwd:" + scratch.string() + "/app/bin\n" + resolveAll(cases, commands);
  EXPECT_EQ(run(probe, "/", commands), expected);
}

TEST_F(DataPath, ExecutablePathBeyondTheBufferKeepsTheRelativeRootAndSaysWhatIsNeeded) {
  // Pieces of 100 characters stay within the file name limit while the whole path passes 1100,
  // beyond the 1024-byte buffer.
  fs::path deep = scratch;
  while (deep.string().size() <= 1100) deep /= std::string(100, 'd');
  const fs::path probe = installProbe(deep);
  const std::string needed = std::to_string(probe.string().size() + 1);

  const std::string out = run(probe, scratch, {"root", "../../../data/", "cwd", "resolve", "x"});
  // The message has its own newline and ofLog adds another, hence the blank line.
  EXPECT_EQ(out, "OF_FATAL_ERROR: buffer too small; need size " + needed + "\n\n" + "cwd:" + scratch.string() + "\n" +
                     "../../../data/x\n");
}

TEST_F(DataPath, WorkingDirectoryBeyondTheBufferLeavesTheAbsoluteRequestRelative) {
  fs::path deep = scratch;
  while (deep.string().size() <= 1100) deep /= std::string(100, 'w');
  fs::create_directories(deep);

  // "/etc/x.xml" needs no working directory, so it resolves even here.
  const std::string out = run(installProbe(scratch / "bin"), deep, {"absolute", "x", "absolute", "/etc/x.xml"});
  EXPECT_EQ(out,
            "OF_ERROR: ofToDataPath: cannot get the working directory; \"../../../data/x\" stays relative\n"
            "../../../data/x\n/etc/x.xml\n");
}

}  // namespace
