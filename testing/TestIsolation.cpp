/*
 * Lists the folders the environment names before each test and again after it, and fails the test
 * for what differs. OnTestStart must take its listings before it points the user variables at
 * fresh folders, because the old values say which folders to watch. OnTestEnd restores the
 * variables, removes the test's folders and only then compares. The listener object carries the
 * saved values and listings from one call to the other.
 */
#include "testing/TestIsolation.h"

#include "testing/TestEnvironment.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <system_error>

namespace qel::test {

namespace fs = std::filesystem;

namespace {

// An unset variable and an empty one stay apart: OnTestEnd unsets the first again and sets the
// second to an empty text.
std::optional<std::string> variable(const char* name) {
    if (const char* value = std::getenv(name))
        return std::string(value);
    return std::nullopt;
}

// The folders a variable names: XDG_CONFIG_DIRS may list several.
std::vector<fs::path> foldersNamed(const std::string& value) {
    std::vector<fs::path> folders;
    std::stringstream list(value);
    // Empty parts and names of missing folders drop out, so "/a::/b" gives at most two folders.
    // The canonical form makes one folder reached by two names compare equal in OnTestStart.
    for (std::string folder; std::getline(list, folder, ':');) {
        std::error_code ec;
        if (!folder.empty() && fs::is_directory(folder, ec))
            folders.push_back(fs::weakly_canonical(folder, ec));
    }
    return folders;
}

// What a file holds, by its bytes: a build that copies the product files again, or a test that
// writes back what was there, changes the time and nothing else.
std::string contentOf(const fs::directory_entry& entry) {
    std::error_code ec;
    // The link test comes first because is_regular_file follows links: a link counts by the path
    // it holds, and new bytes in its target do not change it.
    if (entry.is_symlink(ec))
        return "-> " + fs::read_symlink(entry.path(), ec).string();
    // A pipe or socket has no fixed bytes to compare, and opening a pipe for reading could block
    // the run.
    if (!entry.is_regular_file(ec))
        return {};
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string text = std::move(bytes).str();
    return std::to_string(text.size()) + " bytes, hash " +
           std::to_string(std::hash<std::string>{}(text));
}

// Compares whole path elements, not characters: /t/ab is not within /t/a, while /t/a/b is, and so
// is /t/a itself.
bool within(const fs::path& inner, const fs::path& outer) {
    const auto [end, rest] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return end == outer.end();
}

} // namespace

TestIsolation::TestIsolation(fs::path root) : root_(std::move(root)) {}

void TestIsolation::install(const fs::path& root) {
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestIsolation(root));
}

TestIsolation::Listing TestIsolation::list(const fs::path& folder, bool withoutPrograms) {
    Listing listing;
    std::error_code ec;
    for (fs::recursive_directory_iterator
             it(folder, fs::directory_options::skip_permission_denied, ec),
         end;
         !ec && it != end; it.increment(ec)) {
        // The build, not a test, writes the programs and libraries of the product folder: a
        // program run while they are linked again would otherwise be blamed for it.
        if (withoutPrograms && it->is_regular_file(ec) &&
            (it->status(ec).permissions() & fs::perms::owner_exec) != fs::perms::none)
            continue;
        Entry entry;
        entry.folder = it->is_directory(ec) && !it->is_symlink(ec);
        if (!entry.folder)
            entry.content = contentOf(*it);
        // Relative names make two listings comparable by key. The map orders paths element by
        // element, so a folder comes right before all it holds, which compare() relies on.
        listing.emplace(it->path().lexically_relative(folder), entry);
    }
    return listing;
}

void TestIsolation::OnTestStart(const ::testing::TestInfo&) {
    watched_.clear();
    outer_.clear();
    std::vector<fs::path> folders;
    for (const FolderVariable& user : kUserFolders) {
        const std::optional<std::string> value = variable(user.variable);
        outer_.emplace(user.variable, value);
        if (value)
            for (const fs::path& folder : foldersNamed(*value))
                folders.push_back(folder);
    }
    if (const std::optional<std::string> value = variable("TMPDIR"))
        for (const fs::path& folder : foldersNamed(*value))
            folders.push_back(folder);
    std::optional<fs::path> product;
    if (const std::optional<std::string> value = variable("QEL_BIN_DIR"))
        for (const fs::path& folder : foldersNamed(*value))
            folders.push_back(*(product = folder));
    // A folder inside another is watched as part of it.
    for (const fs::path& folder : folders) {
        // Each folder also meets itself here and within() accepts equal paths, hence the first
        // condition; a folder named twice is caught by seen.
        const bool inside = std::any_of(folders.begin(), folders.end(), [&](const fs::path& other) {
            return other != folder && within(folder, other);
        });
        const bool seen = std::any_of(watched_.begin(), watched_.end(),
                                      [&](const Watched& w) { return w.folder == folder; });
        if (!inside && !seen)
            watched_.push_back(Watched{folder, folder == product, list(folder, folder == product)});
    }

    current_ = root_ / "test-folders";
    removeFolder(current_);
    pointFoldersInto(current_, kUserFolders);
}

std::vector<std::string> TestIsolation::compare(const Watched& watched) {
    std::vector<std::string> problems;
    const Listing after = list(watched.folder, watched.product);
    // Sorted paths make the last added one enough to test against: a new out, out/a and out/b give
    // one line, for out.
    std::vector<fs::path> added;
    for (const auto& [path, entry] : after) {
        const auto was = watched.before.find(path);
        if (was == watched.before.end()) {
            // What lies inside a folder the test added goes with it.
            if (added.empty() || !within(path, added.back())) {
                added.push_back(path);
                problems.push_back("left " + (watched.folder / path).string());
            }
        } else if (was->second.folder != entry.folder || was->second.content != entry.content) {
            problems.push_back("changed " + (watched.folder / path).string());
        }
    }
    std::vector<fs::path> removed;
    for (const auto& [path, entry] : watched.before) {
        if (!after.contains(path) && (removed.empty() || !within(path, removed.back()))) {
            removed.push_back(path);
            problems.push_back("removed " + (watched.folder / path).string());
        }
    }
    // The product folder is the build's: what appeared there may be a program it is linking.
    if (watched.product)
        return problems;
    // Only added paths are taken away; what was changed or removed stays as the test left it,
    // since the listings hold hashes and not the bytes.
    for (const fs::path& path : added) {
        std::error_code ec;
        if (fs::is_directory(watched.folder / path, ec))
            removeFolder(watched.folder / path);
        else
            fs::remove(watched.folder / path, ec);
    }
    return problems;
}

void TestIsolation::OnTestEnd(const ::testing::TestInfo&) {
    for (const auto& [name, value] : outer_) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    // Goes before the comparison, so the test's own folders are not reported should they lie in a
    // watched one.
    removeFolder(current_);
    std::vector<std::string> problems;
    for (const Watched& watched : watched_)
        for (std::string& problem : compare(watched))
            problems.push_back(std::move(problem));
    if (problems.empty())
        return;
    std::string text = "the test touched files outside its own folders:";
    for (const std::string& problem : problems)
        text += "\n  " + problem;
    // GoogleTest calls the end events in reverse order of its listeners, so this failure counts
    // before the default printer writes the test's result.
    ADD_FAILURE() << text;
}

} // namespace qel::test
