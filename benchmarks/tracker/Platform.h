#pragma once
// What the benchmark needs of the system: running a program, file times, cores.
#include <string>
#include <vector>

namespace bench {

// Runs argv[0] with argv and the environment plus extraEnv ("NAME=value"); waits for
// it. Exit status (-1 when it could not run); its output and errors into *output.
int runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv, std::string* output);

// Modification time in seconds (fractional), -1 when the file does not exist.
double modifiedTime(const std::string& path);

// A path for a file of this process in the temporary folder ($TMPDIR or /tmp).
std::string temporaryPath(const std::string& name);

// Cores this process may run on (its affinity, so that taskset is honoured).
int availableCores();

}  // namespace bench
