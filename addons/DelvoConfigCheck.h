#pragma once
// What the context says about its configuration file beyond OpenNI's status
// lines: a path OpenNI must not be given (a folder makes its XML parser abort the
// program), and after a failed set-up a line naming the file that failed and how
// to mend it.
#include <XnStatus.h>

#include <string>
#include <vector>

// Empty when the path may be handed to OpenNI; otherwise why not, e.g.
// "/x is a folder, not a file: name an OpenNI XML configuration file".
std::string configurationPathProblem(const std::string& path);

// The recordings the configuration names (<Recording file="..."/>), in order, as
// written; empty when the file cannot be read.
std::vector<std::string> recordingsNamedIn(const std::string& configuration);

// A line to print after OpenNI's failure line, naming the configuration or the
// recording that failed and what to do; empty when there is nothing to add.
std::string explainSetupFailure(XnStatus status, const std::string& configuration);
