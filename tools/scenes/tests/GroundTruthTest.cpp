// Ground-truth files: written by the generator, read back by benchmarks and tests.
#include "GroundTruth.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// Builds two frames of two persons in memory, writes them with writeTruthHeader and
// writeTruthFrame, and expects readTruthFile to give back the same values. Floats are compared
// with EXPECT_EQ, without a tolerance, so the text form has to carry enough digits to restore each
// one exactly.
TEST(GroundTruth, WrittenFramesReadBackExactly) {
    std::vector<scenes::TruthFrame> frames(2);
    for (int f = 0; f < 2; ++f) {
        frames[f].frameId = f + 1;
        // Frame ids start at 1 while times start at 0: frame 1 is at 0 us, frame 2 at 33333 us.
        frames[f].timestampUs = uint64_t(f) * 33333;
        frames[f].persons.resize(2);
        for (int p = 0; p < 2; ++p) {
            scenes::PersonTruth& person = frames[f].persons[p];
            person.id = p + 1;
            person.visiblePixels = 1000 * f + p;
            for (int j = 0; j < scenes::kJointCount; ++j) {
                // Values such as 1/3 or 1/7 have no short decimal form, so a writer that rounds to
                // a few digits fails the comparison below.
                person.joints[j].real = {j * 10.125f - 70, 1.0f / (j + 3), 2000.f + f + p * 0.1f};
                person.joints[j].projective = {320.123456f + j, 240.987654f - j, person.joints[j].real.z};
                // Mixes both states and shifts them per person and frame: person 0 of frame 0 has
                // joints 0, 3, 6 hidden, person 1 has 2, 5, 8. Swapped persons or frames would
                // show.
                person.joints[j].visible = (j + p + f) % 3 != 0;
            }
        }
    }
    // The process id keeps test processes running at the same time from writing to one file.
    const std::string path = ::testing::TempDir() + "truth_" + std::to_string(getpid()) + ".truth";
    std::FILE* out = std::fopen(path.c_str(), "w");
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(scenes::writeTruthHeader(out, "roundtrip", 2, 2));
    for (const scenes::TruthFrame& f : frames) ASSERT_TRUE(scenes::writeTruthFrame(out, f));
    // Closing flushes the buffered text; reading before that could find a truncated file.
    std::fclose(out);

    std::vector<scenes::TruthFrame> read;
    std::string error;
    ASSERT_TRUE(scenes::readTruthFile(path, &read, &error)) << error;
    ASSERT_EQ(read.size(), frames.size());
    for (size_t f = 0; f < frames.size(); ++f) {
        EXPECT_EQ(read[f].frameId, frames[f].frameId);
        EXPECT_EQ(read[f].timestampUs, frames[f].timestampUs);
        // Fatal, because the loop below indexes both persons.
        ASSERT_EQ(read[f].persons.size(), 2u);
        for (size_t p = 0; p < 2; ++p) {
            EXPECT_EQ(read[f].persons[p].id, frames[f].persons[p].id);
            EXPECT_EQ(read[f].persons[p].visiblePixels, frames[f].persons[p].visiblePixels);
            for (int j = 0; j < scenes::kJointCount; ++j) {
                const scenes::JointTruth &a = read[f].persons[p].joints[j], &b = frames[f].persons[p].joints[j];
                EXPECT_EQ(a.real.x, b.real.x);
                EXPECT_EQ(a.real.y, b.real.y);
                EXPECT_EQ(a.real.z, b.real.z);
                EXPECT_EQ(a.projective.x, b.projective.x);
                EXPECT_EQ(a.projective.y, b.projective.y);
                EXPECT_EQ(a.visible, b.visible);
            }
        }
    }
    // The frames returned by readTruthFile carry neither the scene name nor the counts, so the
    // header is checked on the raw text.
    std::ifstream in(path);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "# ground truth of scene roundtrip: 2 frames, 2 persons");
    std::remove(path.c_str());
}

TEST(GroundTruth, MalformedFilesNameTheLine) {
    struct Case { const char* text; const char* message; };
    const Case cases[] = {
        {"# c\nF 1\n", "t.truth:2: malformed F line"},
        {"P 1 10\n", "t.truth:1: P line before the first F line"},
        {"F 1 0\nP 1 x\n", "t.truth:2: malformed P line"},
        {"F 1 0\nP 1 5\nP 1 6\n", "t.truth:3: person 1 appears twice"},
        {"F 1 0\nP 1 5\nJ 1 nose 1 2 3 4 5 6 1\n", "t.truth:3: unknown joint 'nose'"},
        {"F 1 0\nP 1 5\nJ 1 head 1 2 3 4 5 6 2\n", "t.truth:3: malformed J line"},
        {"F 1 0\nP 1 5\nJ 2 head 1 2 3 4 5 6 1\n", "t.truth:3: J line for person 2 without its P line"},
        {"F 1 0\nX\n", "t.truth:2: unknown line kind 'X'"},
    };
    for (const Case& c : cases) {
        std::vector<scenes::TruthFrame> frames;
        std::string error;
        // The file name is only an argument for the message here; no file t.truth has to exist.
        EXPECT_FALSE(scenes::parseTruth(c.text, "t.truth", &frames, &error)) << c.text;
        EXPECT_EQ(error, c.message) << c.text;
    }
    std::vector<scenes::TruthFrame> frames;
    std::string error;
    // A file that cannot be opened has no line to blame, so the message holds the path alone.
    EXPECT_FALSE(scenes::readTruthFile("/nonexistent/x.truth", &frames, &error));
    EXPECT_EQ(error, "/nonexistent/x.truth: cannot open the ground-truth file");
}

}  // namespace
