#pragma once

#include <cstdint>
#include <string>

// Writes the absolute, NUL-terminated path of the running executable into `buffer`,
// whose capacity in bytes is `*size`. Returns 0 on success. Returns -1 when the
// buffer is too small, leaving in `*size` the capacity needed (path plus NUL),
// or 0 there when the path cannot be read at all.
int ofGetExecutablePath(char* buffer, uint32_t* size);

// The folder of an executable path: "/" followed by every "/"-separated piece but
// the last, each followed by "/". Empty pieces are skipped, so "/a//b/prog" gives "/a/b/".
std::string ofGetExecutableFolder(const std::string& executablePath);
