#include "ofExecutablePath.h"

#include <unistd.h>

#include <vector>

#include "ofUtils.h"

namespace {

const char* const selfLink = "/proc/self/exe";

// readlink neither terminates nor reports truncation: a result that fills the
// whole buffer may have been cut off, so grow until the path fits with room to spare.
uint32_t neededSize() {
  std::vector<char> probe(4096);
  while (probe.size() <= (1u << 20)) {
    ssize_t length = readlink(selfLink, probe.data(), probe.size());
    if (length < 0) return 0;
    if (static_cast<size_t>(length) < probe.size()) return static_cast<uint32_t>(length) + 1;
    probe.resize(probe.size() * 2);
  }
  return 0;
}

}  // namespace

int ofGetExecutablePath(char* buffer, uint32_t* size) {
  if (!buffer || !size || *size == 0) {
    if (size) *size = neededSize();
    return -1;
  }
  ssize_t length = readlink(selfLink, buffer, *size);
  if (length < 0) {
    *size = 0;
    return -1;
  }
  if (static_cast<uint32_t>(length) >= *size) {
    *size = neededSize();
    return -1;
  }
  buffer[length] = '\0';
  return 0;
}

std::string ofGetExecutableFolder(const std::string& executablePath) {
  std::vector<std::string> pieces = ofSplitString(executablePath, "/");
  std::string folder = "/";
  for (size_t i = 0; i + 1 < pieces.size(); ++i) folder += pieces[i] + "/";
  return folder;
}
