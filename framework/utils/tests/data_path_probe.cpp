// Runs the data-path functions inside a real executable, so that tests choose
// where it lives. Commands, in order: "root R", "resolve P", "absolute P",
// "chdir D", "cwd". Results go to standard output, one per line.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "ofUtils.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string command = argv[i];
    if (command == "cwd") {
      char folder[4096];
      printf("cwd:%s\n", getcwd(folder, sizeof(folder)) ? folder : "(unavailable)");
      continue;
    }
    if (i + 1 == argc) {
      fprintf(stderr, "data_path_probe: \"%s\" needs an argument\n", command.c_str());
      return 2;
    }
    const std::string argument = argv[++i];
    if (command == "root") {
      ofSetDataPathRoot(argument);
    } else if (command == "resolve") {
      printf("%s\n", ofToDataPath(argument).c_str());
    } else if (command == "absolute") {
      printf("%s\n", ofToDataPath(argument, true).c_str());
    } else if (command == "chdir") {
      if (chdir(argument.c_str()) != 0) {
        fprintf(stderr, "data_path_probe: cannot change to %s\n", argument.c_str());
        return 2;
      }
    } else {
      fprintf(stderr, "data_path_probe: unknown command \"%s\"\n", command.c_str());
      return 2;
    }
  }
  return 0;
}
