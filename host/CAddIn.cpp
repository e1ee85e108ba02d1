/*
 * Turns candidate names into live plug-in objects: Connect takes the names from AddInCandidates,
 * creates each through the registry or from its library, and appends those that answer to
 * records_. Nothing here empties records_ first, so a second Connect adds to the earlier finds.
 */
#include "host/CAddIn.h"

#include "common/AddInLoader.h"
#include "platform/ComponentLibrary.h"

namespace host {

using qel::ComPtr;
using qel::IQELGenericXMLConfig;

CAddIn::CAddIn(std::filesystem::path programFolder) : programFolder_(std::move(programFolder)) {}

ComPtr<IQELGenericXMLConfig> createRegisteredPlugIn(const std::string& className) {
    return qel::createByProgId<IQELGenericXMLConfig>(className);
}

void CAddIn::Connect(bool UseRegistry) {
    const std::vector<std::string> candidates =
        qel::AddInCandidates(ServerClassName, UseRegistry, programFolder_, false);
    for (const std::string& candidate : candidates) {
        try {
            ComPtr<IQELGenericXMLConfig> object =
                UseRegistry ? createRegisteredPlugIn(candidate) : CreateDllObject(candidate);
            // Creation can also fail by giving an empty pointer instead of throwing; Name must not
            // be called through one.
            if (!object)
                continue;
            std::string name = object->Name();
            records_.push_back({std::move(object), std::move(name), candidate});
        } catch (...) {
            // A candidate that cannot be made or named is not a plug-in the user can choose.
        }
    }
}

} // namespace host
