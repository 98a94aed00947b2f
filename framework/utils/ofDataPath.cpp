/*
 * Prefixes relative paths with a shared data root, which ofSetDataPathRoot rebases onto the
 * executable's folder while also changing the working directory that absolute resolution reads.
 */
#include <unistd.h>

#include <cstdint>

#include "ofExecutablePath.h"
#include "ofUtils.h"

namespace {

// Function-local so that it is valid even when used during another unit's static initialisation.
std::string& dataPathRoot() {
  static std::string root = "../../../data/";
  return root;
}

bool needsRoot(const std::string& path, const std::string& root) {
  if (path.empty()) return true;
  if (path[0] == '/') return false;
  // A colon in second place counts as a drive prefix: "C:file.xml" gets no root, though the
  // absolute form still prepends the working directory.
  if (path.size() > 1 && path[1] == ':') return false;
  // compare gives 0 when path already starts with root, so resolving a result again does not
  // prefix it twice.
  return path.compare(0, root.size(), root) != 0;
}

}  // namespace

void ofSetDataPathRoot(std::string root) {
  std::string executableFolder;
  char executablePath[1024];
  uint32_t size = sizeof(executablePath);
  if (ofGetExecutablePath(executablePath, &size) != 0) {
    ofLog(OF_FATAL_ERROR, "buffer too small; need size %u\n", size);
  } else {
    executableFolder = ofGetExecutableFolder(executablePath);
    int ignored = chdir(executableFolder.c_str());
    (void)ignored;
  }
  // After a failed lookup executableFolder is empty, so the root stays as given.
  dataPathRoot() = executableFolder + root;
}

std::string ofToDataPath(std::string path, bool absolute) {
  const std::string& root = dataPathRoot();
  if (needsRoot(path, root)) path = root + path;
  if (absolute && (path.empty() || path[0] != '/')) {
    char workingDirectory[1024];
    if (!getcwd(workingDirectory, sizeof(workingDirectory))) {
      ofLog(OF_ERROR, "ofToDataPath: cannot get the working directory; \"%s\" stays relative", path.c_str());
      return path;
    }
    path = std::string(workingDirectory) + "/" + path;
  }
  return path;
}
