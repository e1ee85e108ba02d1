/*
 * Walks a folder depth first and appends paths to one list, which Count and File then read.
 * DoSearch empties that list once, outside the recursion, so each subfolder's call adds behind the
 * files of its parent.
 */
#include "common/CFileSearch.h"

#include <algorithm>
#include <filesystem>

namespace qel {

namespace fs = std::filesystem;

namespace {

bool endsWithIgnoringCase(const std::string& text, const std::string& suffix) {
    // Without this check the subtraction below would point before the start of a short name.
    if (text.size() < suffix.size())
        return false;
    return std::equal(suffix.begin(), suffix.end(), text.end() - suffix.size(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

} // namespace

std::string CFileSearch::File(int32_t i) const {
    if (i < 0 || i >= Count())
        return {};
    return files_[static_cast<size_t>(i)];
}

void CFileSearch::DoSearch(const std::string& searchPath, const std::string& fileType,
                           bool recursive) {
    files_.clear();
    searchFolder(searchPath, "." + fileType, recursive);
}

void CFileSearch::searchFolder(const std::string& folder, const std::string& suffix,
                               bool recursive) {
    // A directory lists its entries in no particular order; names give every run the same one.
    std::vector<std::string> found;
    std::vector<std::string> folders;
    std::error_code ec;
    // A failed open or step sets ec and ends the loop; names found until then are kept.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code tec;
        // is_directory follows links, so a link to a folder enters this branch and is never listed
        // as a file, whatever its name ends in.
        if (it->is_directory(tec)) {
            // A link to a folder could lead back up the tree and never end.
            if (recursive && !it->is_symlink(tec))
                folders.push_back(name);
        } else if (it->is_regular_file(tec) && endsWithIgnoringCase(name, suffix)) {
            found.push_back(name);
        }
    }
    std::sort(found.begin(), found.end());
    std::sort(folders.begin(), folders.end());
    // Adds the slash only where it is missing: "/opt" and "/opt/" both give "/opt/a.so".
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    for (const std::string& name : found)
        files_.push_back(base + name);
    for (const std::string& name : folders)
        searchFolder(base + name, suffix, recursive);
}

} // namespace qel
