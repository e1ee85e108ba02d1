#pragma once
// What every search for add-in components shares: the list of candidates (registered class
// names, or library files in a folder) and the creation of a class from a library file without
// registration, keeping the library loaded last so that it can be offered for unloading.
#include "platform/AutomationError.h"
#include "platform/Component.h"

#include <cstdint>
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

// What a search keeps of a candidate that answered: its object, its Name and where it came from
// (a library file path, or a registered class name).
template <class I> struct AddInRecord {
    ComPtr<I> object;
    std::string name;
    std::string candidate;
};

// What every add-in finder shares: the objects its search kept as Records (an AddInRecord or one
// derived from it), in discovery order, and the library they were created from. The finder
// releases every kept object before it offers the library loaded last for unloading.
template <class I, class Record = AddInRecord<I>> class AddInFinder {
public:
    std::string ServerClassName;

    int16_t PlugInCount() const { return static_cast<int16_t>(records_.size()); }
    // A new object of ServerClassName from the library at path without registration; empty when
    // the file's type library lacks the class (the file is then not loaded). Load and creation
    // errors raise AutomationError.
    ComPtr<I> CreateDllObject(const std::string& path) {
        return library_.CreateDllObject<I>(path, ServerClassName);
    }
    // Offers the library loaded last for unloading; it goes only when none of its objects lives.
    void UnloadDll() { library_.UnloadDll(); }

    // Record i (from 0): the object's Name and the candidate it came from. Raise AutomationError
    // 9 outside the list.
    std::string Name(int16_t i) const { return record(i).name; }
    std::string Class(int16_t i) const { return record(i).candidate; }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const Record& r : records_)
            names.push_back(r.name);
        return names;
    }

protected:
    AddInFinder() = default;
    // The objects first: a library whose objects still live cannot go.
    ~AddInFinder() {
        records_.clear();
        UnloadDll();
    }
    AddInFinder(const AddInFinder&) = delete;
    AddInFinder& operator=(const AddInFinder&) = delete;

    const Record& record(int16_t i) const {
        if (i < 0 || i >= PlugInCount())
            throw AutomationError(rterr::SubscriptOutOfRange, "CAddIn", "Subscript out of range");
        return records_[static_cast<size_t>(i)];
    }

    std::vector<Record> records_;

private:
    AddInLibrary library_;
};

} // namespace qel
