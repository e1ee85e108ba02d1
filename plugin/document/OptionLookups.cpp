/*
 * Looks things up in the options document and in the product's folders: file paths, list entries,
 * property definitions, and the conversion between list positions and values. List positions count
 * from 1 throughout, with an empty entry standing at 0. Most look-ups start at OptionsRoot, so
 * they accept either the document or its root element. What is not found gives an empty text, a
 * null node or the unchanged input, while a converted value that does not fit 32 bits raises.
 */
#include "plugin/document/OptionLookups.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>
#include <vector>

#include "common/NumberText.h"
#include "common/XMLFunctions.h"
#include "platform/AutomationError.h"
#include "platform/Paths.h"
#include "plugin/document/PluginState.h"
#include "plugin/model/COptReader.h"
#include "plugin/model/TextUtil.h"

namespace kiv {

namespace {

constexpr const char* kListSource = "ListValue";

// The item's entries after an empty entry 0 (a missing item counts as the empty text).
std::vector<std::string> numberedEntries(pugi::xml_node options, const char* item) {
    const pugi::xml_node root = OptionsRoot(options);
    // The separator put in front makes an empty entry 0, so entries "a" and "b" are found at 1 and
    // 2.
    return splitText(std::string(1, kListSeparator) + root.child(item).text().get(),
                     kListSeparator);
}

std::string slashes(std::string s) {
    for (char& c : s) {
        if (c == '\\') {
            c = '/';
        }
    }
    return s;
}

// Case-blind order of two texts: below 0, 0 or above 0.
int compareNoCase(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // tolower is undefined for negative values, which a plain char can hold, hence the cast.
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    // When one text begins the other, the shorter one comes first.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int32_t listMin(const std::string& name, pugi::xml_node options) {
    const pugi::xml_node def = FindOptionDefinition(name, options);
    // Without a definition the minimum counts as 0, so position 1 stands for the value 0.
    return def ? qel::ToInt32(qel::ChildNumber("Min", def)) : 0;
}

// Takes 64 bits so that the callers can compute past the 32-bit range and have the result refused
// here instead of wrapping.
int32_t checked(int64_t value, const std::string& name) {
    if (value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
        throw qel::AutomationError(qel::rterr::Overflow, kListSource,
                                   "Overflow converting a value of " + name);
    }
    return static_cast<int32_t>(value);
}

} // namespace

std::string FindProductPath(const std::filesystem::path& pluginFolder, const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A path that exists as given wins. The error code keeps a failing file check from throwing;
    // it just counts as not found.
    if (fs::is_regular_file(path, ec)) {
        return path;
    }
    const fs::path p(path);
    const fs::path rel = p.lexically_normal().lexically_relative(pluginFolder.lexically_normal());
    std::optional<fs::path> found;
    // An empty relative path or one starting with ".." means the file does not lie below the
    // plugin folder; it is then searched for by name in its own parent folder.
    if (!rel.empty() && *rel.begin() != "..") {
        found = qel::findProductFile(pluginFolder, rel.generic_string());
    } else if (p.has_parent_path()) {
        found = qel::findProductFile(p.parent_path(), p.filename().string());
    }
    return found ? found->string() : path;
}

std::string ProtocolFileBase(const PluginState& state, int32_t interfaceIndex,
                             int32_t protocolIndex, pugi::xml_node options) {
    std::string result = state.PluginFolder.string() + "/";
    try {
        const auto paths = numberedEntries(options, "Paths");
        const auto files = numberedEntries(options, "ProtocolFiles");
        // An index out of range leaves just the plugin folder and its slash. Index 0 is valid and
        // adds an empty part.
        if (interfaceIndex >= 0 && protocolIndex >= 0 &&
            static_cast<size_t>(interfaceIndex) < paths.size() &&
            static_cast<size_t>(protocolIndex) < files.size()) {
            result += slashes(paths[static_cast<size_t>(interfaceIndex)] +
                              files[static_cast<size_t>(protocolIndex)]);
        }
    } catch (...) {
        // The parts already formed stand.
    }
    return result;
}

std::string OptionListEntry(pugi::xml_node options, const char* item, int32_t index) {
    const auto entries = numberedEntries(options, item);
    if (index < 0 || static_cast<size_t>(index) >= entries.size()) {
        return {};
    }
    return entries[static_cast<size_t>(index)];
}

int32_t ListValueToIndex(int32_t value, const std::string& name, pugi::xml_node options) {
    const int64_t m = listMin(name, options);
    // With a Min of 3, the value 3 gives position 1 and 5 gives 3. A value of 1 gives -1, which is
    // raised to 1, so values below Min do not convert back. The range check comes before that
    // raise, so an overflow still throws.
    const int32_t i = checked(int64_t{value} - (m - 1), name);
    return i < 1 ? 1 : i;
}

int32_t ListIndexToValue(int32_t index, const std::string& name, pugi::xml_node options) {
    const int64_t m = listMin(name, options);
    // The inverse for positions from 1 on: with a Min of 3, position 3 gives 5. The position is
    // not checked against the list's length.
    return checked((m - 1) + int64_t{index}, name);
}

void CollectCustomFieldNames(PluginState& state, pugi::xml_node folder) {
    for (const pugi::xml_node def : folder.children("Property")) {
        if (qel::ChildBool("Hidden", def)) {
            continue;
        }
        const std::string hidden = qel::ChildText("HiddenInInstance", def);
        if (equalsNoCase(hidden, "Both")) {
            continue;
        }
        // Every type from "Custom" on in a case-blind order ("Hex", "List", "Numeric", "Text",
        // and "Custom" itself), that is all but "Boolean".
        const bool linkable = compareNoCase(qel::ChildText("Type", def), "Custom") >= 0;
        const std::string name = def.attribute("Name").value();
        // The two tests are independent: a property hidden in neither direction goes into both
        // lists, one hidden for "Input" only into OutLinks. Names are appended, so what the lists
        // held before stays.
        if (linkable && !equalsNoCase(hidden, "Input")) {
            state.InLinks.push_back(name);
        }
        if (linkable && !equalsNoCase(hidden, "Output")) {
            state.OutLinks.push_back(name);
        }
    }
}

pugi::xml_node OptionsRoot(pugi::xml_node options) {
    // An element, or a null node, is returned as it is.
    if (options.type() != pugi::node_document) {
        return options;
    }
    for (pugi::xml_node n = options.first_child(); n; n = n.next_sibling()) {
        // Skips a declaration or comments standing before the root element.
        if (n.type() == pugi::node_element) {
            return n;
        }
    }
    return {};
}

pugi::xml_node FindOptionFolder(const std::string& type, pugi::xml_node options) {
    return qel::FindByAttribute("Type", type, OptionsRoot(options));
}

pugi::xml_node FindOptionDefinition(const std::string& name, pugi::xml_node options) {
    for (const pugi::xpath_node& n :
         qel::SelectNodes(options, qel::DescendantXPath("Name", name))) {
        // Other elements, such as folders, can carry the same Name, so the search goes on until it
        // meets a Property.
        if (std::string_view(n.node().name()) == "Property") {
            return n.node();
        }
    }
    return {};
}

} // namespace kiv
