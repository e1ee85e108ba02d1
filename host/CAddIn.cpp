#include "host/CAddIn.h"

#include "common/AddInLoader.h"
#include "platform/ComponentLibrary.h"

namespace host {

using qel::AutomationError;
using qel::ComPtr;
using qel::IQELGenericXMLConfig;

CAddIn::CAddIn(std::filesystem::path programFolder) : programFolder_(std::move(programFolder)) {}

CAddIn::~CAddIn() {
    records_.clear();
    UnloadDll();
}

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
            if (!object)
                continue;
            std::string name = object->Name();
            records_.push_back({std::move(object), std::move(name), candidate});
        } catch (...) {
            // A candidate that cannot be made or named is not a plug-in the user can choose.
        }
    }
}

ComPtr<IQELGenericXMLConfig> CAddIn::CreateDllObject(const std::string& path) {
    return library_.CreateDllObject<IQELGenericXMLConfig>(path, ServerClassName);
}

void CAddIn::UnloadDll() {
    library_.UnloadDll();
}

const CAddIn::Record& CAddIn::record(int16_t i) const {
    if (i < 0 || i >= PlugInCount())
        throw AutomationError(qel::rterr::SubscriptOutOfRange, "CAddIn", "Subscript out of range");
    return records_[static_cast<size_t>(i)];
}

std::string CAddIn::Name(int16_t i) const {
    return record(i).name;
}

std::string CAddIn::Class(int16_t i) const {
    return record(i).candidate;
}

std::vector<std::string> CAddIn::Names() const {
    std::vector<std::string> names;
    for (const Record& r : records_)
        names.push_back(r.name);
    return names;
}

} // namespace host
