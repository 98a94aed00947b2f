#pragma once

#include <XnCppWrapper.h>

#include <string>

#include "DelvoFrameWait.h"

// The program's one OpenNI context, initialised from an OpenNI XML configuration.
// Generators find or create their nodes in it once it is ready.
class DelvoContext {
public:
    DelvoContext();
    ~DelvoContext();
    DelvoContext(const DelvoContext&) = delete;
    DelvoContext& operator=(const DelvoContext&) = delete;

    // Initialises OpenNI from the file; an empty name selects
    // "openni/config/delvo_config.xml" in the data folder. Prints the file used
    // and, on failure, every node OpenNI failed to enumerate and the failure.
    bool setupUsingXMLFile(std::string file);
    bool isInitialized();
    xn::Context& getXnContext();
    // One pass per depth frame: waits for the depth node's next frame and updates
    // every node to its newest. Without new depth data (no context, a stopped
    // stream, a recording at its end or at a frame it cannot read) it waits one
    // frame period instead, says why once, and skips unreadable recording frames.
    void update();

    bool ready;
    xn::Context xnContext;

private:
    DelvoFrameWait frameWait;
};
