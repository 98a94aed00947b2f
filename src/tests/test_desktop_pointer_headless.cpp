// Without an X display the pointer cannot move: every call fails and the console
// says so once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "DesktopPointer.h"

namespace {

TEST(DesktopPointerHeadless, FailsQuietlyAfterOneLine) {
    ::unsetenv("DISPLAY");
    ::testing::internal::CaptureStdout();
    DesktopPointerConnection connection;
    const CGDirectDisplayID id = CGMainDisplayID();
    const CGError first = CGDisplayMoveCursorToPoint(id, CGPointMake(10, 10));
    const CGError second = CGDisplayMoveCursorToPoint(1, CGPointMake(20, 20));
    const std::string out = ::testing::internal::GetCapturedStdout();

    EXPECT_FALSE(connection.isOpen());
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(first, kCGErrorFailure);
    EXPECT_EQ(second, kCGErrorFailure);
    EXPECT_EQ(out, "No X display: the system pointer cannot be moved\n");
}

}  // namespace
