#pragma once
// What every search for add-in components shares: the list of candidates (registered class
// names, or library files in a folder) and the creation of a class from a library file without
// registration, keeping the library loaded last so that it can be offered for unloading.
#include "platform/Component.h"

#include <filesystem>
#include <string>
#include <vector>

namespace qel {

// With useRegistry, the names of the keys directly under the classes root that contain
// className (letter case counts), in enumeration order. Otherwise the library files (".so") in
// folder, and with recursive in its subfolders: a folder's own files first, in name order, then
// each subfolder in name order; links to folders are not followed. A folder that cannot be read
// gives nothing; nothing is loaded.
std::vector<std::string> AddInCandidates(const std::string& className, bool useRegistry,
                                         const std::filesystem::path& folder, bool recursive);

class AddInLibrary {
public:
    AddInLibrary() = default;
    AddInLibrary(const AddInLibrary&) = delete;
    AddInLibrary& operator=(const AddInLibrary&) = delete;

    // Offers the library loaded before for unloading, then creates className from the library
    // at path as interface iid: nullptr when the file's type library lacks the class (the file
    // is then never loaded) or the object lacks the interface. Load and creation errors raise
    // AutomationError.
    void* CreateDllObject(const std::string& path, const std::string& className, const Guid& iid);
    template <class I>
    ComPtr<I> CreateDllObject(const std::string& path, const std::string& className) {
        return ComPtr<I>::attach(static_cast<I*>(CreateDllObject(path, className, I::IID)));
    }
    // Offers the library loaded last for unloading; it goes only when none of its objects lives.
    void UnloadDll();

private:
    std::string lastLoaded_;
};

} // namespace qel
