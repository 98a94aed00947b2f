// The sensor context against real OpenNI: configurations that open, that fail
// for each kind of reason, the default file under the data folder, updates and shutdown.
#include "DelvoContext.h"
#include "sensor_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using sensortest::ScopedCwd;
using sensortest::ScratchDir;
using sensortest::StdoutCapture;

// The trailing space matters: the status text is joined straight onto this prefix, and the result
// is compared character by character with the console output.
const std::string kFailure = "DelvoContext.setupUsingXMLFile() failed: ";

// One row of the failure table. The row holds a function rather than a path because the scratch
// folder comes into being only inside the running test, long after the table is built.
struct FailingConfig {
    const char* name;
    std::string (*make)(const ScratchDir&);  // returns the file to open
    std::string enumerationLines;             // printed between "Using file:" and the failure
    // This text passes through expand() as well, so it may carry the same two markers as the hint,
    // as the row for a folder given as configuration does.
    const char* status;
    // The line after the failure naming the file at fault; "" for none. "@" stands for the
    // scratch folder, "#" for the configuration.
    std::string hint = "";
};

// Each pass replaces the first marker found and then searches again from the front, so the scratch
// path and the file name must not contain "@" or "#" themselves. "@empty.oni" turns into
// dir.path("") directly followed by "empty.oni", which has to equal dir.path("empty.oni") for the
// hints to match.
std::string expand(std::string text, const ScratchDir& dir, const std::string& file) {
    for (size_t at; (at = text.find_first_of("@#")) != std::string::npos;)
        text.replace(at, 1, text[at] == '@' ? dir.path("") : file);
    return text;
}

// Nothing is written here: the name is valid but no file stands behind it, so opening the
// configuration itself is what fails.
std::string missingFile(const ScratchDir& dir) { return dir.path("absent.xml"); }

// The recording exists and has 3000 bytes, all alike, so neither its absence nor its size can be
// the reason for the failure, only its content.
std::string corruptRecording(const ScratchDir& dir) {
    sensortest::writeFile(dir.path("corrupt.oni"), std::string(3000, '\x5a'));
    return dir.recordingConfig("corrupt.xml", dir.path("corrupt.oni"));
}

std::string emptyRecording(const ScratchDir& dir) {
    sensortest::writeFile(dir.path("empty.oni"), "");
    return dir.recordingConfig("empty.xml", dir.path("empty.oni"));
}

// Here the configuration is present and only the recording it names is absent, which gives a
// different status from a missing configuration.
std::string absentRecording(const ScratchDir& dir) {
    return dir.recordingConfig("absent_oni.xml", dir.path("absent.oni"));
}

// The shipped live configuration on a machine without a sensor: the driver
// reports the device it could not open.
std::string shippedLive(const ScratchDir&) { return HP_SHIPPED_CONFIG_DIR "/delvo_config.live.xml"; }

// Both elements are opened and never closed, so the text breaks off before it is a complete XML
// document.
std::string malformedXml(const ScratchDir& dir) {
    sensortest::writeFile(dir.path("broken.xml"), "<OpenNI><ProductionNodes>");
    return dir.path("broken.xml");
}

std::string folderAsConfig(const ScratchDir& dir) { return dir.path(""); }

// The single quotes keep a scratch path with spaces in one piece for the shell. The folder carries
// the .oni ending, so the name alone looks like a recording.
std::string folderAsRecording(const ScratchDir& dir) {
    std::system(("mkdir -p '" + dir.path("folder.oni") + "'").c_str());
    return dir.recordingConfig("folder_oni.xml", dir.path("folder.oni"));
}

// The XML itself is well formed, so the failure comes from looking up the node type and not from
// parsing.
std::string unknownNodeType(const ScratchDir& dir) { return dir.config("bogus.xml", "<Node type=\"Bogus\"/>"); }

class ContextFailure : public ::testing::TestWithParam<FailingConfig> {};

// The file is made before the capture begins, so whatever making it prints stays out of the
// comparison. The capture is finished while the context is still alive, which is why no "Shutdown"
// line is expected here.
TEST_P(ContextFailure, PrintsEnumerationErrorsThenTheFailureAndIsNotReady) {
    const FailingConfig& c = GetParam();
    ScratchDir dir;
    const std::string file = c.make(dir);
    DelvoContext context;
    StdoutCapture out;
    const bool ok = context.setupUsingXMLFile(file);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(context.isInitialized());
    const std::string hint = c.hint.empty() ? "" : expand(c.hint, dir, file) + "\n";
    // Comparing the whole output at once fixes the order of the lines and rules out extra ones. A
    // row without a hint must end right after the status line.
    EXPECT_EQ(out.finish(), "Using file:" + file + "\n" + c.enumerationLines + kFailure + expand(c.status, dir, file) +
                                "\n" + hint);
}

INSTANTIATE_TEST_SUITE_P(
    Configs, ContextFailure,
    ::testing::Values(
        FailingConfig{"missing_file", missingFile, "", "File not found!"},
        FailingConfig{"corrupt_recording", corruptRecording, "", "The file is corrupted!",
                      "The configuration # or its recording @corrupt.oni is damaged (cut short, unfinished or not "
                      "OpenNI's format)"},
        FailingConfig{"empty_recording", emptyRecording, "", "The file is corrupted!",
                      "The recording @empty.oni (named in #) is empty: record it again"},
        FailingConfig{"absent_recording", absentRecording, "", "Failed to open the file!",
                      "The recording @absent.oni (named in #) does not exist: a relative path is taken from the "
                      "working directory"},
        FailingConfig{"folder_as_recording", folderAsRecording, "", "Failed to read from the file!",
                      "The recording @folder.oni (named in #) is a folder, not a recording"},
        FailingConfig{"folder_as_configuration", folderAsConfig, "",
                      "# is a folder, not a file: name an OpenNI XML configuration file"},
        FailingConfig{"malformed_xml", malformedXml, "", "The file is corrupted!",
                      "The configuration # is not a readable OpenNI XML file"},
        FailingConfig{"unknown_node_type", unknownNodeType, "", "No match found"},
        FailingConfig{"sensor_absent", shippedLive,
                      "Device: PrimeSense/SensorV2/5.1.0.41 failed to to enumerate: The device is not connected!\n",
                      "Can't create any node of the requested type!"}),
    [](const ::testing::TestParamInfo<FailingConfig>& info) { return std::string(info.param.name); });

// The context is held by pointer so that reset() runs its destructor while the capture is still
// active; a plain local would print its line only after the comparison.
TEST(Context, FreshContextIsNotReadyAndShutsDownWithOneLine) {
    auto context = std::make_unique<DelvoContext>();
    EXPECT_FALSE(context->isInitialized());
    StdoutCapture out;
    context.reset();
    EXPECT_EQ(out.finish(), "Shutdown\n");
}

// Marks on standard output the moment OpenNI shuts the context down.
void XN_CALLBACK_TYPE sayOpenNIShutsDown(XnContext*, void*) { std::fputs("[OpenNI shuts down]\n", stdout); }

TEST(Context, SuccessPrintsOnlyTheFileAndShutsOpenNIDownAfterSayingShutdown) {
    ScratchDir dir;
    const std::string file = dir.config("empty.xml", "");
    auto context = std::make_unique<DelvoContext>();
    {
        // This capture ends with the block, so the one opened further down starts empty and sees
        // the shutdown alone.
        StdoutCapture out;
        EXPECT_TRUE(context->setupUsingXMLFile(file));
        EXPECT_EQ(out.finish(), "Using file:" + file + "\n");
    }
    EXPECT_TRUE(context->isInitialized());

    // The mock is created through one call of getXnContext() and looked up through another, so
    // both calls must reach the same OpenNI context.
    xn::MockDepthGenerator mock;
    ASSERT_EQ(sensortest::createMockDepth(context->getXnContext(), mock, 10000), XN_STATUS_OK);
    xn::DepthGenerator found;
    EXPECT_EQ(context->getXnContext().FindExistingNode(XN_NODE_TYPE_DEPTH, found), XN_STATUS_OK)
        << "getXnContext hands out the context itself, not a copy";
    // Both wrappers live until the end of the test, beyond the reset() below, so they give up
    // their nodes while the context still exists.
    found.Release();
    mock.Release();

    XnCallbackHandle handle = nullptr;
    // The callback writes to the same captured stream as the context's own message, which makes
    // the order of the two events visible as the order of two lines.
    ASSERT_EQ(xnContextRegisterForShutdown(context->getXnContext().GetUnderlyingObject(), sayOpenNIShutsDown,
                                           nullptr, &handle),
              XN_STATUS_OK);
    StdoutCapture out;
    context.reset();
    EXPECT_EQ(out.finish(), "Shutdown\n[OpenNI shuts down]\n");
}

// The printed name must stay "relative.xml": neither the working directory nor the data folder may
// be put in front of it.
TEST(Context, RelativeNameIsUsedAsGivenAgainstTheWorkingDirectory) {
    ScratchDir dir;
    dir.config("relative.xml", "");
    ScopedCwd cwd(dir.path(""));
    ASSERT_TRUE(cwd.ok);
    DelvoContext context;
    StdoutCapture out;
    EXPECT_TRUE(context.setupUsingXMLFile("relative.xml"));
    EXPECT_EQ(out.finish(), "Using file:relative.xml\n");
}

// With the working directory three levels below the build root, as the
// program's own folder is, the data root "../../../data/" is the build's data folder.
std::string programLikeWorkingDir() {
    // With HP_DATA_DIR as /b/data this gives /b/data/../addons/tests/program_cwd, that is
    // /b/addons/tests/program_cwd; three steps up from there lead back to /b, and "data/" below it
    // is the data folder again.
    return sensortest::env("HP_DATA_DIR") + "/../addons/tests/program_cwd";
}

TEST(Context, EmptyNameOpensTheConfiguredDefaultUnderTheDataFolder) {
    ScopedCwd cwd(programLikeWorkingDir());
    ASSERT_TRUE(cwd.ok);
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
    // The "../../../" stays unresolved because the printed name is compared as text, not as the
    // place it leads to.
    const std::string expected = std::string(here) + "/../../../data/openni/config/delvo_config.xml";

    DelvoContext context;
    StdoutCapture out;
    // The result is ignored on purpose: the test is about which file gets chosen, and must hold
    // even if the selected configuration cannot be opened on this machine.
    context.setupUsingXMLFile("");
    const std::string text = out.finish();
    // Only the first line counts, newline included. Without any newline, npos + 1 wraps to 0, the
    // left side is empty and the check fails.
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "Using file:" + expected + "\n");
    EXPECT_EQ(sensortest::readFile(expected),
              sensortest::readFile(sensortest::env("HP_SENSOR_CONFIG")))
        << "the build copies the configuration HP_SENSOR_SOURCE selects";
}

// The frame id is 0 until the first update and then rises by one per call, so opening a recording
// must not consume a frame. Three frames are recorded and two are read, which keeps the test clear
// of the recording's end.
TEST(Context, UpdateAdvancesTheNodesOfARecording) {
    ScratchDir dir;
    const std::string oni = dir.path("three.oni");
    const std::vector<uint16_t> wall(sensortest::kWidth * sensortest::kHeight, 1000);
    ASSERT_EQ(sensortest::writeRecording(oni, sensortest::depthOnly(), wall, nullptr, 3), "");
    DelvoContext context;
    ASSERT_TRUE(sensortest::openQuietly(context, dir.recordingConfig("three.xml", oni)));
    xn::DepthGenerator depth;
    ASSERT_EQ(context.getXnContext().FindExistingNode(XN_NODE_TYPE_DEPTH, depth), XN_STATUS_OK);
    EXPECT_EQ(depth.GetFrameID(), 0u);
    context.update();
    EXPECT_EQ(depth.GetFrameID(), 1u);
    context.update();
    EXPECT_EQ(depth.GetFrameID(), 2u);
    depth.Release();
}

// The two updates must pass without a crash, and since the output is compared as a whole after the
// reset, they must not print anything either.
TEST(Context, FailedContextUpdatesWithoutEffectAndStillSaysShutdown) {
    ScratchDir dir;
    auto context = std::make_unique<DelvoContext>();
    StdoutCapture out;
    EXPECT_FALSE(context->setupUsingXMLFile(dir.path("absent.xml")));
    EXPECT_EQ(context->getXnContext().GetUnderlyingObject(), nullptr) << "nothing for the shutdown to release";
    context->update();
    context->update();
    EXPECT_FALSE(context->isInitialized());
    context.reset();
    EXPECT_EQ(out.finish(), "Using file:" + dir.path("absent.xml") + "\n" + kFailure + "File not found!\n" + "Shutdown\n");
}

}  // namespace
