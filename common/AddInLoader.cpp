/*
 * Gathers candidate class names or library paths as plain text, and creates objects from one
 * library file at a time. The path in lastLoaded_ links the calls: each creation first offers the
 * previous library for unloading, so objects made from it must be released beforehand if it is to
 * go.
 */
#include "common/AddInLoader.h"

#include "common/CFileSearch.h"
#include "platform/ComponentLibrary.h"
#include "platform/Settings.h"

namespace qel {

std::vector<std::string> AddInCandidates(const std::string& className, bool useRegistry,
                                         const std::filesystem::path& folder, bool recursive) {
    std::vector<std::string> candidates;
    if (useRegistry) {
        for (const std::string& key : Settings::subKeys(Hive::ClassesRoot, "")) {
            if (key.find(className) != std::string::npos)
                candidates.push_back(key);
        }
        return candidates;
    }
    CFileSearch search;
    search.DoSearch(folder.string(), "so", recursive);
    for (int32_t i = 0; i < search.Count(); ++i)
        candidates.push_back(search.File(i));
    return candidates;
}

void* AddInLibrary::CreateDllObject(const std::string& path, const std::string& className,
                                    const Guid& iid) {
    // Comes before the path is cleared, because UnloadDll works from that path.
    UnloadDll();
    lastLoaded_.clear();
    // Only a file that declares the class is loaded: loading runs the library's own code.
    const auto typeLibrary = readTypeLibrary(path);
    if (!typeLibrary || !typeLibrary->findClass(className))
        return nullptr;
    // Set before creation, so that a library whose creation raises or gives nullptr can still be
    // offered for unloading.
    lastLoaded_ = path;
    return createFromFile(path, className, iid);
}

void AddInLibrary::UnloadDll() {
    if (!lastLoaded_.empty())
        freeLibraryIfUnused(lastLoaded_);
}

} // namespace qel
