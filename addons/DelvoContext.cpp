/*
 * Owns the OpenNI context from XML set-up to shutdown and keeps a ready flag that steers the rest.
 * Set-up vets the path, initialises the context and sets the flag on each way out; update then
 * either follows the depth stream through frameWait or, without a usable context, only keeps the
 * pace. A caller should therefore test isInitialized before using the context for nodes.
 */
#include "DelvoContext.h"

#include <cstdio>

#include "DelvoConfigCheck.h"
#include "ofUtils.h"

DelvoContext::DelvoContext() : ready(false) {}

DelvoContext::~DelvoContext() {
    puts("Shutdown");
    // Members are destroyed after this body, so without an explicit release the depth and player
    // references would outlive the shutdown below.
    frameWait.release();
    // The context was opened with the XML call that leaves every node in the
    // context itself, so it is closed with the matching call.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#pragma GCC diagnostic ignored "-Wattribute-warning"
    xnContext.Shutdown();
#pragma GCC diagnostic pop
}

bool DelvoContext::setupUsingXMLFile(std::string file) {
    if (file.empty()) {
        file = ofToDataPath("openni/config/delvo_config.xml", true);
    }
    printf("Using file:%s\n", file.c_str());
    // Flushed so that the file name is already out if the OpenNI call ends the program, which
    // would lose buffered text.
    fflush(stdout);

    // This has to come before InitFromXmlFile, because a folder would abort the program there
    // instead of returning a status.
    const std::string problem = configurationPathProblem(file);
    if (!problem.empty()) {
        ready = false;
        printf("%s failed: %s\n", "DelvoContext.setupUsingXMLFile()", problem.c_str());
        return false;
    }

    xn::EnumerationErrors errors;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#pragma GCC diagnostic ignored "-Wattribute-warning"
    const XnStatus status = xnContext.InitFromXmlFile(file.c_str(), &errors);
#pragma GCC diagnostic pop
    if (status != XN_STATUS_OK) {
        for (xn::EnumerationErrors::Iterator it = errors.Begin(); it != errors.End(); ++it) {
            char description[512];
            xnProductionNodeDescriptionToString(&it.Description(), description, sizeof(description));
            printf("%s failed to to enumerate: %s\n", description, xnGetStatusString(it.Error()));
        }
        ready = false;
        printf("%s failed: %s\n", "DelvoContext.setupUsingXMLFile()", xnGetStatusString(status));
        const std::string explanation = explainSetupFailure(status, file);
        if (!explanation.empty()) printf("%s\n", explanation.c_str());
        return false;
    }
    ready = true;
    return true;
}

bool DelvoContext::isInitialized() {
    return ready;
}

xn::Context& DelvoContext::getXnContext() {
    return xnContext;
}

void DelvoContext::update() {
    if (ready)
        frameWait.next(xnContext);
    else
        frameWait.idle();
}
