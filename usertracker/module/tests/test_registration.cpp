// The module is found by OpenNI like any middleware: niReg lists it, the context
// enumerates it over a depth node, and it needs that depth node.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "ShellQuote.h"
#include "UserNodeRig.h"

namespace usertracker_module_test {
namespace {

// Runs the command through the shell and returns its standard output. Callers add 2>&1 to see
// errors too, and must quote paths themselves. The exit status is dropped, and a failed popen
// gives an empty string, so callers judge by the text.
std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
    return out;
}

// Looks for two neighbouring lines in the listing: the library's own line and, directly below it,
// the node it exports.
TEST(ModuleRegistration, NiRegListsTheUserNodeUnderThePrivateModuleList) {
    preloadSanitizerRuntimes();
    const std::string listing = run("niReg -l 2>&1");
    const std::string library = std::string(HP_MODULE_FILE) + " (compiled with OpenNI 1.5";
    const std::size_t at = listing.find(library);
    ASSERT_NE(at, std::string::npos) << listing;
    const std::size_t entry = listing.find('\n', at);
    ASSERT_NE(entry, std::string::npos);
    // The 40 characters are the tab and the text up to "1.0.", so the rest of the version may
    // change without breaking the test.
    EXPECT_EQ(listing.compare(entry + 1, 40, "\tUser: Handpointer/DepthUserTracker/1.0."), 0)
        << listing.substr(at, 200);
}

// The install step copies the library and enters it into OpenNI's module list (here
// a scratch one, through OPEN_NI_INSTALL_PATH).
TEST(ModuleRegistration, InstallRegistersTheInstalledLibrary) {
    // Only the path is wanted: the file is removed so that a directory tree can be made under the
    // same name.
    const std::string root = writeTempFile("install", "");
    std::remove(root.c_str());
    const std::string prefix = root + "/prefix", openni = root + "/openni";
    ASSERT_EQ(std::system(("mkdir -p " + shellQuoted(prefix) + " " + shellQuoted(openni + "/var/lib/ni")).c_str()), 0);
    {
        // The inner block closes the stream, so the empty list is on disk before the install step
        // reads it.
        std::ofstream list(openni + "/var/lib/ni/modules.xml");
        list << "<Modules>\n</Modules>\n";
    }
    preloadSanitizerRuntimes();
    // Put before both the install and the niReg command, so the two work on the same scratch list
    // and not on the machine's own.
    const std::string env = "OPEN_NI_INSTALL_PATH=" + shellQuoted(openni) + " ";
    const std::string log = run(env + "cmake --install " + shellQuoted(HP_BUILD_DIR) +
                                " --component usertracker_module --prefix " + shellQuoted(prefix) + " 2>&1");
    const std::string installed = prefix + "/" HP_INSTALL_LIBDIR "/libnimHandpointerTracker.so";
    EXPECT_NE(log.find("Registered with OpenNI: " + installed), std::string::npos) << log;
    const std::string listing = run(env + "niReg -l 2>&1");
    const std::size_t at = listing.find(installed + " (compiled with OpenNI");
    // Does not stop the test, so the scratch tree is still removed at the end. If the library is
    // missing, the search below starts at npos and fails as well.
    EXPECT_NE(at, std::string::npos) << listing;
    EXPECT_NE(listing.find("User: Handpointer/DepthUserTracker", at), std::string::npos) << listing;
    EXPECT_EQ(std::system(("rm -rf " + shellQuoted(root)).c_str()), 0);
}

// Asks for every way to create a user node and checks those of this vendor. Other installed
// modules may offer their own, so they are skipped, and at least one match is enough.
TEST(ModuleRegistration, ContextEnumeratesTheNodeOverTheDepthNode) {
    MockDepthRig rig;
    ASSERT_EQ(rig.open(), "");
    xn::NodeInfoList trees;
    ASSERT_EQ(rig.context.EnumerateProductionTrees(XN_NODE_TYPE_USER, nullptr, trees), XN_STATUS_OK);
    int ours = 0;
    for (xn::NodeInfoList::Iterator it = trees.Begin(); it != trees.End(); ++it) {
        xn::NodeInfo info = *it;
        const XnProductionNodeDescription& d = info.GetDescription();
        if (std::string(d.strVendor) != "Handpointer") continue;
        ++ours;
        EXPECT_STREQ(d.strName, "DepthUserTracker");
        EXPECT_EQ(d.Type, XN_NODE_TYPE_USER);
        xn::NodeInfoList& needed = info.GetNeededNodes();
        // Guards the dereference below, which would be invalid on an empty list.
        ASSERT_NE(needed.Begin(), needed.End());
        xn::NodeInfo input = *needed.Begin();
        EXPECT_EQ(input.GetDescription().Type, XN_NODE_TYPE_DEPTH);
        EXPECT_STREQ(input.GetInstanceName(), "MockDepth");
    }
    EXPECT_GE(ours, 1);
}

// The context is initialised without any node, so the depth input cannot be found. Any error
// status will do, but the generator must stay invalid.
TEST(ModuleRegistration, WithoutADepthNodeNoUserNodeCanBeCreated) {
    xn::Context context;
    ASSERT_EQ(context.Init(), XN_STATUS_OK);
    xn::UserGenerator user;
    const XnStatus status = user.Create(context);
    EXPECT_NE(status, XN_STATUS_OK);
    EXPECT_FALSE(user.IsValid());
}

}  // namespace
}  // namespace usertracker_module_test
