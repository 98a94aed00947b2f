// The entry points OpenNI looks up when it loads the library. OpenNI's
// registration header defines them, so it is included in this file only.
#include <XnModuleCppRegistratration.h>

#include "UserTrackerExporter.h"

using usertracker_module::UserTrackerExporter;

XN_EXPORT_MODULE(xn::Module)
XN_EXPORT_USER(UserTrackerExporter)
