#pragma once
// The settings store with the three hives the system uses. Keys are backslash paths
// ("Software\\App\\ProductData"), values are texts. Current user and classes root live under
// $XDG_CONFIG_HOME/qelconfig/, local machine in the first folder of $XDG_CONFIG_DIRS
// (/etc/xdg by default), which a user normally cannot write: writes there then report failure.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qel {

enum class Hive { CurrentUser, LocalMachine, ClassesRoot };

class Settings {
public:
    // A missing value gives std::nullopt.
    static std::optional<std::string> get(Hive hive, const std::string& key,
                                          const std::string& name);
    static std::string get(Hive hive, const std::string& key, const std::string& name,
                           const std::string& fallback);
    // False when the store could not be written (read-only folder, no permission).
    static bool set(Hive hive, const std::string& key, const std::string& name,
                    const std::string& value);
    static bool removeValue(Hive hive, const std::string& key, const std::string& name);
    static bool removeKey(Hive hive, const std::string& key);
    // Names of the direct sub-keys of key ("" for the hive's top level), in stored order.
    static std::vector<std::string> subKeys(Hive hive, const std::string& key);
    // Names of the values directly under key.
    static std::vector<std::string> valueNames(Hive hive, const std::string& key);
    // The INI file that holds a hive (read from the environment at each call).
    static std::filesystem::path filePath(Hive hive);
};

} // namespace qel
