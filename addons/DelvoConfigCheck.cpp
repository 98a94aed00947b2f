/*
 * Explains in plain words why a configuration, or a recording it names, cannot be used. The check
 * before OpenNI gets the path and the diagnosis after a failed set-up both rest on stateOf, which
 * sorts a path into five states with stat and access. The diagnosis scans the configuration as
 * text, tests the recordings it names in order, and blames damaged contents only when none of
 * those tests finds a cause. An empty string stands for nothing to report.
 */
#include "DelvoConfigCheck.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <XnOS.h>

namespace {

enum class PathState { Missing, Folder, Unreadable, Empty, File };

// The reason is filled in for Missing and Unreadable only; in the other states it keeps what the
// caller put there.
PathState stateOf(const std::string& path, std::string* reason) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        *reason = std::strerror(errno);
        // ENOTDIR means that a parent in the path is a plain file, so the target cannot exist
        // either. Other errors, such as a parent folder that may not be searched, leave that open
        // and count as Unreadable.
        return errno == ENOENT || errno == ENOTDIR ? PathState::Missing : PathState::Unreadable;
    }
    if (S_ISDIR(info.st_mode)) return PathState::Folder;
    if (access(path.c_str(), R_OK) != 0) {
        *reason = std::strerror(errno);
        return PathState::Unreadable;
    }
    return info.st_size == 0 ? PathState::Empty : PathState::File;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// OpenNI takes a relative recording path from the working directory.
std::string asOpenedFrom(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char cwd[4096];
    return getcwd(cwd, sizeof(cwd)) ? std::string(cwd) + "/" + path : path;
}

std::string describeRecording(const std::string& written, const std::string& configuration) {
    const std::string path = asOpenedFrom(written);
    std::string reason;
    const std::string named = "The recording " + path + " (named in " + configuration + ")";
    switch (stateOf(path, &reason)) {
        case PathState::Missing:
            return named + " does not exist: a relative path is taken from the working directory";
        case PathState::Folder: return named + " is a folder, not a recording";
        case PathState::Unreadable: return named + " cannot be read: " + reason;
        case PathState::Empty: return named + " is empty: record it again";
        case PathState::File: break;
    }
    return "";
}

}  // namespace

std::string configurationPathProblem(const std::string& path) {
    std::string reason;
    switch (stateOf(path, &reason)) {
        case PathState::Folder:
            return path + " is a folder, not a file: name an OpenNI XML configuration file";
        case PathState::Unreadable: return path + " cannot be read: " + reason;
        // Missing and empty configurations pass here too: OpenNI gets the path and reports its own
        // status.
        default: return "";
    }
}

std::vector<std::string> recordingsNamedIn(const std::string& configuration) {
    std::vector<std::string> found;
    const std::string text = readAll(configuration);
    const std::string element = "<Recording", attribute = "file=\"";
    for (size_t at = text.find(element); at != std::string::npos; at = text.find(element, at + 1)) {
        const size_t end = text.find('>', at);
        const size_t value = text.find(attribute, at);
        // An attribute beyond the closing bracket belongs to a later element, so this one names no
        // file.
        if (value == std::string::npos || value > end) continue;
        // In <Recording file="a.oni"/> with the element at 0, the attribute is at 11, begin is 17
        // and close is 22, which yields the five characters a.oni.
        const size_t begin = value + attribute.size(), close = text.find('"', begin);
        if (close != std::string::npos) found.push_back(text.substr(begin, close - begin));
    }
    return found;
}

std::string explainSetupFailure(XnStatus status, const std::string& configuration) {
    if (status != XN_STATUS_CORRUPT_FILE && status != XN_STATUS_OS_FILE_OPEN_FAILED &&
        status != XN_STATUS_OS_FILE_READ_FAILED) {
        return "";
    }
    const std::vector<std::string> recordings = recordingsNamedIn(configuration);
    for (const std::string& recording : recordings) {
        const std::string problem = describeRecording(recording, configuration);
        if (!problem.empty()) return problem;
    }
    // With the recordings looking sound, an open or read failure gets no guess; only a
    // corrupt-file status justifies blaming contents.
    if (status != XN_STATUS_CORRUPT_FILE) return "";
    if (recordings.empty()) return "The configuration " + configuration + " is not a readable OpenNI XML file";
    return "The configuration " + configuration + " or its recording " + asOpenedFrom(recordings.front()) +
           " is damaged (cut short, unfinished or not OpenNI's format)";
}
