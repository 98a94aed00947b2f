/*
 * Turns the command line into settings, opens the window and runs a testApp built from them.
 * --help anywhere wins, even beside bad arguments, and exits 0; arguments that fail to parse exit
 * 2 before any window opens.
 */
#include <cstdio>
#include <string>

#include "InteractionSettings.h"
#include "ofAppGlutWindow.h"
#include "ofAppRunner.h"
#include "testApp.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--help") {
            std::printf("usage: handpointer [--interact [settings]]\n%s", interactionUsage().c_str());
            return 0;
        }
    }
    InteractionSettings settings;
    std::string error;
    if (!parseInteractionArguments(argc, argv, settings, error)) {
        std::fprintf(stderr, "handpointer: %s\n", error.c_str());
        return 2;
    }
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 1024, 768, OF_WINDOW);
    ofRunApp(new testApp(settings));
    return 0;
}
