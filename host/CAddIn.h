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

class CAddIn {
public:
    explicit CAddIn(std::filesystem::path programFolder);
    // Releases every kept object, then offers the library loaded last for unloading.
    ~CAddIn();
    CAddIn(const CAddIn&) = delete;
    CAddIn& operator=(const CAddIn&) = delete;

    std::string ServerClassName;

    int16_t PlugInCount() const { return static_cast<int16_t>(records_.size()); }
    // Discovery. Errors of single candidates (no library, no class factory, no interface, a
    // failing creation or Name) skip the candidate; nothing is raised.
    void Connect(bool UseRegistry);
    // A new object of ServerClassName from the library at path without registration; empty when
    // the file's type library lacks the class (the file is then not loaded). Load and creation
    // errors are raised as qel::AutomationError.
    qel::ComPtr<qel::IQELGenericXMLConfig> CreateDllObject(const std::string& path);
    // Offers the library loaded last for unloading; it goes only when none of its objects lives.
    void UnloadDll();

    // Record i (from 0): the plug-in's Name and the candidate it came from (a file path, or a
    // registered class name). Raise qel::AutomationError 9 outside the list.
    std::string Name(int16_t i) const;
    std::string Class(int16_t i) const;
    std::vector<std::string> Names() const;

private:
    struct Record {
        qel::ComPtr<qel::IQELGenericXMLConfig> object;
        std::string name;
        std::string candidate;
    };
    const Record& record(int16_t i) const;

    std::filesystem::path programFolder_;
    std::vector<Record> records_;
    qel::AddInLibrary library_;
};

// Creates a registered class by name as the plug-in contract; empty when the class or the
// interface is missing. Errors are raised.
qel::ComPtr<qel::IQELGenericXMLConfig> createRegisteredPlugIn(const std::string& className);

} // namespace host
