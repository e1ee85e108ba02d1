#pragma once
// Loading component libraries and creating their objects through their class factories.
#include "platform/Component.h"
#include "platform/TypeLibrary.h"

#include <QLibrary>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qel {

class ComponentLibrary {
public:
    // Loads the file and resolves its exports. Raises AutomationError 53 (file not found), 48
    // (cannot load) or 453 (no DllGetClassObject).
    static std::shared_ptr<ComponentLibrary> load(const std::filesystem::path& file);
    ~ComponentLibrary();
    ComponentLibrary(const ComponentLibrary&) = delete;
    ComponentLibrary& operator=(const ComponentLibrary&) = delete;

    // The class factory of a class; empty when the library has no such class.
    ComPtr<IClassFactory> classFactory(const Guid& clsid) const;
    // A new object of the class as interface I; empty when the library lacks the class or the
    // object lacks I.
    template <class I> ComPtr<I> create(const Guid& clsid) const {
        ComPtr<IClassFactory> f = classFactory(clsid);
        if (!f)
            return {};
        return ComPtr<I>::attach(static_cast<I*>(f->CreateInstance(I::IID)));
    }
    // DllCanUnloadNow of the library: true when none of its objects lives.
    bool canUnloadNow() const;
    const std::filesystem::path& path() const { return path_; }

private:
    explicit ComponentLibrary(std::filesystem::path path);

    std::filesystem::path path_;
    std::unique_ptr<QLibrary> library_;
    DllGetClassObjectFn getClassObject_ = nullptr;
    DllCanUnloadNowFn canUnloadNow_ = nullptr;
};

// Library files (name ending in ".so") in folder, and with recursive in its subfolders, whose
// type library declares a class of that name. Only metadata is read: no file is loaded.
std::vector<std::filesystem::path> findComponentFiles(const std::filesystem::path& folder,
                                                      const std::string& className, bool recursive);

// Creates the class of that name from a library file without registration: when the file's
// type library lacks the class, nothing is loaded and the result is nullptr. Otherwise the new
// object's interface iid as a counted reference (nullptr when the object lacks it). The library
// stays loaded while any of its objects lives; load errors raise AutomationError.
void* createFromFile(const std::filesystem::path& file, const std::string& className,
                     const Guid& iid);
template <class I = IUnknown>
ComPtr<I> createFromFile(const std::filesystem::path& file, const std::string& className) {
    return ComPtr<I>::attach(static_cast<I*>(createFromFile(file, className, I::IID)));
}

// Creates a registered class by its programmatic name ("Library.Class") through the classes
// root: nullptr when the name is not registered, the library lacks the class or the object lacks
// the interface; a registered library that cannot be loaded raises AutomationError.
void* createByProgId(const std::string& progId, const Guid& iid);
template <class I = IUnknown> ComPtr<I> createByProgId(const std::string& progId) {
    return ComPtr<I>::attach(static_cast<I*>(createByProgId(progId, I::IID)));
}

// Registered programmatic names ("Library.Class") under the classes root that contain the text.
std::vector<std::string> registeredProgIds(const std::string& containing);

// Unloads every library loaded through these functions whose objects are all gone.
void freeUnusedLibraries();
// Offers one library loaded through these functions for unloading: it goes when none of its
// objects lives. A file that was never loaded is left alone.
void freeLibraryIfUnused(const std::filesystem::path& file);

} // namespace qel
