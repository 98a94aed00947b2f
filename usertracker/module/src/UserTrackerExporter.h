#pragma once
// What OpenNI sees of this module: one User generator, vendor "Handpointer", name
// "DepthUserTracker", built over one Depth node of the context.
#include <XnModuleCppInterface.h>

namespace usertracker_module {

constexpr const char* kVendor = "Handpointer";
constexpr const char* kNodeName = "DepthUserTracker";

class UserTrackerExporter : public xn::ModuleExportedProductionNode {
public:
    void GetDescription(XnProductionNodeDescription* pDescription) override;
    XnStatus EnumerateProductionTrees(xn::Context& context, xn::NodeInfoList& TreesList,
                                      xn::EnumerationErrors* pErrors) override;
    XnStatus Create(xn::Context& context, const XnChar* strInstanceName, const XnChar* strCreationInfo,
                    xn::NodeInfoList* pNeededTrees, const XnChar* strConfigurationDir,
                    xn::ModuleProductionNode** ppInstance) override;
    void Destroy(xn::ModuleProductionNode* pInstance) override;
};

}  // namespace usertracker_module
