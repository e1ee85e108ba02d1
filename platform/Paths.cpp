/*
 * Turns relative product file names, written with either slash and in any letter case, into real
 * paths, and keeps written files in a per-user folder. A name is split into elements, and each is
 * looked up in the folder found for the one before it, so a folder is listed only where the exact
 * name is missing. Reads try the per-user folder before the given base. The file system queries
 * take an error_code, so a missing or unreadable folder ends in an empty or fallback result, not
 * in a filesystem exception.
 */
#include "platform/Paths.h"

#include <QString>

#include <dlfcn.h>

#include <cstdlib>
#include <system_error>
#include <vector>

namespace qel {

namespace {

// Empty and "." elements drop out, so "Icons\.\a.gif" gives "Icons" and "a.gif", and a leading
// separator is lost. ".." is kept: the callers decide what it means.
std::vector<std::string> splitRelative(const std::string& relative) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : relative) {
        if (c == '\\' || c == '/') {
            if (!cur.empty() && cur != ".")
                parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty() && cur != ".")
        parts.push_back(cur);
    return parts;
}

bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// One path element below dir: the exact name when it exists, else the first entry whose name
// differs only in letter case.
std::optional<fs::path> findElement(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    fs::path exact = dir / name;
    if (fs::exists(exact, ec))
        return exact;
    // A directory listing never yields "..", so a scan for it could find nothing.
    if (name == "..")
        return std::nullopt;
    // A folder that cannot be read ends the loop through ec and counts as no match. The listing
    // has no set order, so of two names differing only in case either may be found.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (sameNameIgnoringCase(it->path().filename().string(), name))
            return it->path();
    }
    return std::nullopt;
}

} // namespace

fs::path userDataDir() {
    fs::path base;
    if (const char* v = std::getenv("XDG_DATA_HOME"); v != nullptr && *v != '\0') {
        base = v;
    } else {
        // An empty variable counts as unset. With neither variable the folder is
        // /tmp/.local/share/qelconfig.
        const char* home = std::getenv("HOME");
        base = fs::path(home != nullptr && *home != '\0' ? home : "/tmp") / ".local" / "share";
    }
    fs::path dir = base / "qelconfig";
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir;
}

fs::path modulePath(const void* addressInModule) {
    Dl_info info{};
    if (dladdr(addressInModule, &info) != 0 && info.dli_fname != nullptr &&
        *info.dli_fname != '\0') {
        std::error_code ec;
        // Resolves symbolic links, so a module loaded through a link gives the place of the real
        // file.
        fs::path p = fs::canonical(info.dli_fname, ec);
        if (!ec)
            return p;
        return fs::absolute(info.dli_fname, ec);
    }
    // The address lies in no loaded object that has a name: the running program's own file stands
    // in.
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec);
}

fs::path moduleDir(const void* addressInModule) {
    return modulePath(addressInModule).parent_path();
}

fs::path programDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return fs::current_path(ec);
    return exe.parent_path();
}

std::optional<fs::path> findProductFile(const fs::path& base, const std::string& relative) {
    fs::path cur = base;
    std::error_code ec;
    if (!fs::is_directory(cur, ec))
        return std::nullopt;
    for (const std::string& part : splitRelative(relative)) {
        auto next = findElement(cur, part);
        if (!next)
            return std::nullopt;
        cur = *next;
    }
    if (!fs::exists(cur, ec))
        return std::nullopt;
    return cur;
}

std::optional<fs::path> findUserOrProductFile(const fs::path& base, const std::string& relative) {
    if (auto own = findProductFile(userDataDir(), relative))
        return own;
    return findProductFile(base, relative);
}

fs::path userWritePath(const std::string& relative) {
    const fs::path root = userDataDir();
    std::string cleaned;
    for (const std::string& part : splitRelative(relative)) {
        // The element is dropped, not resolved: "a\..\b" becomes "a/b".
        if (part == "..")
            continue; // never leave the per-user folder
        cleaned += cleaned.empty() ? part : "/" + part;
    }
    // Write over a copy that already exists under another letter case rather than beside it.
    if (auto existing = findProductFile(root, cleaned); existing && *existing != root)
        return *existing;
    // Also reached for a name with no elements left, for which the search gives back root itself.
    fs::path p = root / cleaned;
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    return p;
}

} // namespace qel
