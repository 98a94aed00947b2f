#pragma once

// Argument records, the event template and the record of core events, with
// Poco's delegate helpers for registering listeners.
#include <Poco/Delegate.h>
#include <Poco/FunctionDelegate.h>

#include "ofCoreEvents.h"
#include "ofEvent.h"
#include "ofEventArgs.h"
