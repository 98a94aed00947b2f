/*
 * Lets OpenNI list and build the user tracker node. Enumeration offers one description for each
 * suitable depth source, and creation takes the depth node out of the needed trees and hands it to
 * a new UserTrackerNode. The exporter keeps no state of its own, so what a node needs travels in
 * the call's arguments.
 */
#include "UserTrackerExporter.h"

#include <cstring>
#include <new>

#include "UserTrackerNode.h"

namespace usertracker_module {

void UserTrackerExporter::GetDescription(XnProductionNodeDescription* pDescription) {
    pDescription->Type = XN_NODE_TYPE_USER;
    // Both names are copied without a length check, so they must fit the description's fixed
    // character arrays, terminator included.
    std::strcpy(pDescription->strVendor, kVendor);
    std::strcpy(pDescription->strName, kNodeName);
    pDescription->Version.nMajor = 1;
    pDescription->Version.nMinor = 0;
    pDescription->Version.nMaintenance = 0;
    pDescription->Version.nBuild = 0;
}

XnStatus UserTrackerExporter::EnumerateProductionTrees(xn::Context& context, xn::NodeInfoList& TreesList,
                                                       xn::EnumerationErrors* pErrors) {
    XnProductionNodeDescription description;
    GetDescription(&description);
    return context.AutoEnumerateOverSingleInput(TreesList, description, nullptr, XN_NODE_TYPE_DEPTH, pErrors, nullptr);
}

XnStatus UserTrackerExporter::Create(xn::Context&, const XnChar*, const XnChar*, xn::NodeInfoList* pNeededTrees,
                                     const XnChar*, xn::ModuleProductionNode** ppInstance) {
    if (pNeededTrees == nullptr || pNeededTrees->Begin() == pNeededTrees->End()) {
        return XN_STATUS_MISSING_NEEDED_TREE;
    }
    // Just the first needed tree is used, which matches the single depth input asked for during
    // enumeration.
    xn::NodeInfo input = *pNeededTrees->Begin();
    xn::DepthGenerator depth;
    const XnStatus status = input.GetInstance(depth);
    if (status != XN_STATUS_OK) {
        return status;
    }
    // An OK status does not by itself prove there is a node behind the handle, and
    // UserTrackerNode's constructor queries the depth node at once.
    if (!depth.IsValid()) {
        return XN_STATUS_MISSING_NEEDED_TREE;
    }
    try {
        *ppInstance = new UserTrackerNode(depth);
    } catch (const std::bad_alloc&) {
        // Covers the node itself and the buffers and tracker its constructor allocates;
        // *ppInstance is left unwritten on this path.
        return XN_STATUS_ALLOC_FAILED;
    }
    return XN_STATUS_OK;
}

void UserTrackerExporter::Destroy(xn::ModuleProductionNode* pInstance) {
    delete pInstance;
}

}  // namespace usertracker_module
