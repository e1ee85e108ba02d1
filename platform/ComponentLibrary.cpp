/*
 * Finds component libraries, loads them and creates objects from them, either straight from a file
 * or through entries under the classes root. Both routes meet in cachedLibrary, which keeps one
 * shared ComponentLibrary per file, and createFromLoaded, which goes through the class factory.
 * The cache's own reference keeps a library loaded until one of the free functions drops it.
 * Registration writes the keys that createByProgId and registeredProgIds read.
 */
#include "platform/ComponentLibrary.h"

#include "platform/AutomationError.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace qel {

namespace fs = std::filesystem;

namespace {

// Guards the map and stays held while a library loads, so two threads asking for the same file
// cannot load it twice.
std::mutex cacheMutex;
std::map<fs::path, std::shared_ptr<ComponentLibrary>>& cache() {
    static std::map<fs::path, std::shared_ptr<ComponentLibrary>> libraries;
    return libraries;
}

// The canonical path makes different spellings of one file, or links to it, share an entry. When
// load throws, nothing is stored and the next call tries again.
std::shared_ptr<ComponentLibrary> cachedLibrary(const fs::path& file) {
    std::error_code ec;
    fs::path key = fs::weakly_canonical(file, ec);
    if (ec)
        key = file;
    std::lock_guard lock(cacheMutex);
    auto& libs = cache();
    if (auto it = libs.find(key); it != libs.end())
        return it->second;
    auto lib = ComponentLibrary::load(key);
    libs.emplace(key, lib);
    return lib;
}

void* createFromLoaded(const ComponentLibrary& lib, const Guid& clsid, const Guid& iid) {
    ComPtr<IClassFactory> f = lib.classFactory(clsid);
    if (!f)
        return nullptr;
    return f->CreateInstance(iid);
}

std::string progIdOf(const TypeLibrary& lib, const TypeLibClass& c) {
    return lib.name + "." + c.name;
}

// An empty part matches any non-empty text, so registeredProgIds("") applies no filter.
bool containsIgnoringCase(const std::string& text, const std::string& part) {
    auto it = std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
    return it != text.end();
}

} // namespace

ComponentLibrary::ComponentLibrary(fs::path path) : path_(std::move(path)) {}

std::shared_ptr<ComponentLibrary> ComponentLibrary::load(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        throw AutomationError(rterr::FileNotFound, "ComponentLibrary",
                              "File not found: " + file.string());
    // The constructor is private, which rules out std::make_shared.
    std::shared_ptr<ComponentLibrary> lib(new ComponentLibrary(file));
    lib->library_ = std::make_unique<QLibrary>(QString::fromStdString(file.string()));
    if (!lib->library_->load())
        throw AutomationError(rterr::CannotLoadLibrary, "ComponentLibrary",
                              "Error in loading " + file.string() + ": " +
                                  lib->library_->errorString().toStdString());
    lib->getClassObject_ =
        reinterpret_cast<DllGetClassObjectFn>(lib->library_->resolve("DllGetClassObject"));
    lib->canUnloadNow_ =
        reinterpret_cast<DllCanUnloadNowFn>(lib->library_->resolve("DllCanUnloadNow"));
    if (lib->getClassObject_ == nullptr) {
        // Unloaded by hand because the destructor does so only when DllCanUnloadNow agrees, and
        // that export may be absent too.
        lib->library_->unload();
        throw AutomationError(rterr::EntryPointNotFound, "ComponentLibrary",
                              "No DllGetClassObject in " + file.string());
    }
    return lib;
}

// QLibrary does not unload when it is destroyed, so skipping the call here is enough to keep the
// code mapped.
ComponentLibrary::~ComponentLibrary() {
    // Code of a library whose objects still live must stay mapped: then it is never unloaded.
    if (library_ && library_->isLoaded() && canUnloadNow())
        library_->unload();
}

// Any status other than Ok counts as "no such class". The factory arrives already counted, hence
// attach; the ComPtr constructor would add a second reference that nobody releases.
ComPtr<IClassFactory> ComponentLibrary::classFactory(const Guid& clsid) const {
    void* out = nullptr;
    if (getClassObject_(&clsid, &IClassFactory::IID, &out) != hresult::Ok)
        return {};
    return ComPtr<IClassFactory>::attach(static_cast<IClassFactory*>(out));
}

// A library without the export never reports itself unloadable, so it stays in the cache.
bool ComponentLibrary::canUnloadNow() const {
    return canUnloadNow_ != nullptr && canUnloadNow_() == hresult::Ok;
}

std::vector<fs::path> findComponentFiles(const fs::path& folder, const std::string& className,
                                         bool recursive) {
    std::vector<fs::path> files;
    std::error_code ec;
    // Uses an error code of its own, so one unreadable entry is skipped without ending the walk,
    // which stops on ec. Only the last suffix counts: "a.so" passes, "a.so.1" has the extension
    // ".1" and does not.
    auto consider = [&](const fs::directory_entry& e) {
        std::error_code fec;
        if (!e.is_regular_file(fec) || e.path().extension() != ".so")
            return;
        if (auto tl = readTypeLibrary(e.path()); tl && tl->findClass(className))
            files.push_back(e.path());
    };
    if (recursive) {
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
             it.increment(ec))
            consider(*it);
    } else {
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            consider(*it);
    }
    // Directory iteration has no defined order; sorting makes the result repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

void* createFromFile(const fs::path& file, const std::string& className, const Guid& iid) {
    auto tl = readTypeLibrary(file);
    if (!tl)
        return nullptr;
    const TypeLibClass* c = tl->findClass(className);
    if (c == nullptr)
        return nullptr;
    // The temporary shared_ptr lives until the whole expression is done. With the cache's copy
    // that makes use_count at least 2, so the free functions cannot unload the library while the
    // object is being created.
    return createFromLoaded(*cachedLibrary(file), c->id, iid);
}

// Follows two keys: "Lib.Thing\CLSID" gives the identifier, then "CLSID\{...}\InprocServer32"
// gives the file.
void* createByProgId(const std::string& progId, const Guid& iid) {
    const auto clsidText = Settings::get(Hive::ClassesRoot, progId + "\\CLSID", "");
    if (!clsidText)
        return nullptr;
    const auto clsid = Guid::fromString(*clsidText);
    if (!clsid)
        return nullptr;
    // Formatting the parsed identifier again yields the upper-case, braced spelling that
    // registerServer used for the key, even if the stored text was lower-case or had no braces.
    const auto file =
        Settings::get(Hive::ClassesRoot, "CLSID\\" + clsid->toString() + "\\InprocServer32", "");
    if (!file || file->empty())
        return nullptr;
    return createFromLoaded(*cachedLibrary(*file), *clsid, iid);
}

std::vector<std::string> registeredProgIds(const std::string& containing) {
    std::vector<std::string> ids;
    for (const std::string& key : Settings::subKeys(Hive::ClassesRoot, "")) {
        if (key == "CLSID" || !containsIgnoringCase(key, containing))
            continue;
        // A key counts as a programmatic name only if it has a CLSID entry; other keys are passed
        // over.
        if (Settings::get(Hive::ClassesRoot, key + "\\CLSID", ""))
            ids.push_back(key);
    }
    return ids;
}

void freeUnusedLibraries() {
    std::lock_guard lock(cacheMutex);
    auto& libs = cache();
    for (auto it = libs.begin(); it != libs.end();) {
        // A count of 1 means only the cache holds the library, and the lock keeps cachedLibrary
        // from handing out another copy meanwhile. Erasing then runs the destructor, which unloads
        // it.
        if (it->second->canUnloadNow() && it->second.use_count() == 1)
            it = libs.erase(it);
        else
            ++it;
    }
}

void freeLibraryIfUnused(const fs::path& file) {
    std::error_code ec;
    // Must build the key exactly as cachedLibrary does, or the lookup misses a loaded library.
    fs::path key = fs::weakly_canonical(file, ec);
    if (ec)
        key = file;
    std::lock_guard lock(cacheMutex);
    auto& libs = cache();
    if (auto it = libs.find(key);
        it != libs.end() && it->second->canUnloadNow() && it->second.use_count() == 1)
        libs.erase(it);
}

int32_t registerServer(const void* addressInModule) {
    const fs::path file = modulePath(addressInModule);
    const auto tl = readTypeLibrary(file);
    if (!tl)
        return hresult::RegistrationFailed;
    bool ok = true;
    for (const TypeLibClass& c : tl->classes) {
        const std::string progId = progIdOf(*tl, c);
        const std::string clsidKey = "CLSID\\" + c.id.toString();
        // The call stands before "&& ok" so that every key is still attempted after a failure; the
        // other order would skip the remaining writes. Keys already written are not rolled back.
        ok = Settings::set(Hive::ClassesRoot, progId, "", c.name) && ok;
        ok = Settings::set(Hive::ClassesRoot, progId + "\\CLSID", "", c.id.toString()) && ok;
        ok = Settings::set(Hive::ClassesRoot, clsidKey, "", progId) && ok;
        ok = Settings::set(Hive::ClassesRoot, clsidKey + "\\ProgID", "", progId) && ok;
        ok = Settings::set(Hive::ClassesRoot, clsidKey + "\\InprocServer32", "", file.string()) &&
             ok;
    }
    return ok ? hresult::Ok : hresult::RegistrationFailed;
}

// The keys to remove are worked out from the type library as it is now, so entries of a class
// since renamed or dropped from it stay behind.
int32_t unregisterServer(const void* addressInModule) {
    const auto tl = readTypeLibrary(modulePath(addressInModule));
    if (!tl)
        return hresult::RegistrationFailed;
    bool ok = true;
    for (const TypeLibClass& c : tl->classes) {
        ok = Settings::removeKey(Hive::ClassesRoot, progIdOf(*tl, c)) && ok;
        ok = Settings::removeKey(Hive::ClassesRoot, "CLSID\\" + c.id.toString()) && ok;
    }
    return ok ? hresult::Ok : hresult::RegistrationFailed;
}

} // namespace qel
