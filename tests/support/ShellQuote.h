#pragma once
// Quotes a path or argument for /bin/sh, so a command line built by a test still
// works when the build lives in a folder with spaces or quotes in its name.
#include <string>

inline std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}
