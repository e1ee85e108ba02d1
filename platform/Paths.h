#pragma once
// Where the system finds its files. The installed folder stays read-only: files the system writes
// "beside the plug-in" go to the per-user data folder ($XDG_DATA_HOME/qelconfig/) in the same
// relative place, and reads look there first, then beside the module.
#include <filesystem>
#include <optional>
#include <string>

namespace qel {

namespace fs = std::filesystem;

// $XDG_DATA_HOME/qelconfig (or ~/.local/share/qelconfig); created on first use.
fs::path userDataDir();

// The folder of the shared object or program that contains the given address (dladdr).
fs::path moduleDir(const void* addressInModule);

// The file of the shared object or program that contains the given address.
fs::path modulePath(const void* addressInModule);

// The folder of the running program.
fs::path programDir();

// Resolves a product file name written with "\" separators ("Icons\\Search.gif") below base,
// matching each element regardless of letter case. Returns nullopt when no such file exists.
std::optional<fs::path> findProductFile(const fs::path& base, const std::string& relative);

// For a file the system may have written itself: the per-user copy if it exists, else the one
// below base (both case-insensitive); nullopt when neither exists.
std::optional<fs::path> findUserOrProductFile(const fs::path& base, const std::string& relative);

// Where to write such a file: below userDataDir(), "\" turned into "/", parent folders created.
fs::path userWritePath(const std::string& relative);

} // namespace qel
