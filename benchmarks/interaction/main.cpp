#include <cstdio>
#include <string>

#include "Trace.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--trace") return printTrace(argv[2]);
    std::fprintf(stderr, "usage: %s [--trace <scene>]\n", argv[0]);
    return 2;
}
