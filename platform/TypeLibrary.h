#pragma once
// The type library of a component library: its name, version and identifier, its classes and
// interfaces. It is the library file's plug-in metadata, read from the file without loading or
// running it.
#include "platform/Component.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

struct TypeLibInterface {
    std::string name;
    std::string version;
    Guid id;
};

struct TypeLibClass {
    std::string name;
    Guid id;
    std::string defaultInterface;
    std::vector<std::string> interfaces;
};

struct TypeLibrary {
    std::string name;
    std::string version;
    Guid id;
    std::vector<TypeLibInterface> interfaces;
    std::vector<TypeLibClass> classes;

    // The class of that name (letter case ignored), or nullptr.
    const TypeLibClass* findClass(std::string_view className) const;
    const TypeLibInterface* findInterface(std::string_view interfaceName) const;
};

// The metadata key under which a component library's JSON file holds its type library, and the
// plug-in identifier its Q_PLUGIN_METADATA declares.
inline constexpr const char* kTypeLibraryKey = "TypeLibrary";
inline constexpr const char* kComponentPluginIid = "org.qelconfig.ComponentLibrary";

// The file's type library; nullopt when the file is no component library (no metadata, no
// "TypeLibrary" record, or a record without a valid name and identifier). Never loads the file.
std::optional<TypeLibrary> readTypeLibrary(const std::filesystem::path& file);

} // namespace qel
