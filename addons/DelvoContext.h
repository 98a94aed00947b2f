#pragma once

#include <XnCppWrapper.h>

#include <string>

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
    // Waits for new data on the streams and updates every node; returns at once
    // (with nothing updated) when the context is not initialised.
    void update();

    bool ready;
    xn::Context xnContext;
};
