#pragma once
// Finds the device plug-ins the program can use: by default every library file beside the
// program whose type library declares the class ServerClassName (files without it are never
// loaded), or with the registry every registered class whose name contains it (letter case
// counts). Each candidate is created once and asked its Name; those that answer are kept, in
// discovery order, until the finder is destroyed.
#include "common/AddInLoader.h"
#include "interfaces/IQELGenericXMLConfig.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace host {

class CAddIn : public qel::AddInFinder<qel::IQELGenericXMLConfig> {
public:
    explicit CAddIn(std::filesystem::path programFolder);

    // Discovery. Errors of single candidates (no library, no class factory, no interface, a
    // failing creation or Name) skip the candidate; nothing is raised.
    void Connect(bool UseRegistry);

private:
    std::filesystem::path programFolder_;
};

// Creates a registered class by name as the plug-in contract; empty when the class or the
// interface is missing. Errors are raised.
qel::ComPtr<qel::IQELGenericXMLConfig> createRegisteredPlugIn(const std::string& className);

} // namespace host
