/*
 * Turns a section and key into a store path and value name, then leaves the access itself to
 * Settings. The path is built anew in each call from appName_, so setAppName redirects later calls
 * and moves nothing already stored.
 */
#include "common/CRegSettings.h"

#include "platform/Settings.h"

namespace qel {

namespace {

Hive hiveOf(bool machine) {
    return machine ? Hive::LocalMachine : Hive::CurrentUser;
}

// The store names a key's default value with an empty name.
std::string valueName(const std::string& key) {
    // DeleteSetting reads an empty key as the whole section, so the default value needs this name
    // of its own.
    return key == "*" ? std::string() : key;
}

std::string trimmedValue(const std::string& text) {
    // Only blanks are trimmed, not tabs. "  My App " has its first other character at 2 and its
    // last at 7, which gives 6 characters.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

// appName_ copies the member, not the parameter, which has been moved from by then; this relies on
// productName_ being declared first.
CRegSettings::CRegSettings(std::string productName)
    : productName_(std::move(productName)), appName_(productName_) {}

void CRegSettings::setAppName(const std::string& name) {
    const std::string t = trimmedValue(name);
    appName_ = t.empty() ? productName_ : t;
}

std::string CRegSettings::keyPath(const std::string& section) const {
    // An empty section addresses the application's own key, so DeleteSetting with both texts empty
    // aims at that key.
    std::string path = "Software\\" + appName_;
    if (!section.empty())
        path += "\\" + section;
    return path;
}

bool CRegSettings::DeleteSetting(bool machine, const std::string& section, const std::string& key) {
    const Hive hive = hiveOf(machine);
    if (!key.empty()) {
        const std::string k = keyPath(section);
        if (!Settings::get(hive, k, valueName(key)))
            return false;
        return Settings::removeValue(hive, k, valueName(key));
    }
    const std::string k = keyPath(section);
    if (!Settings::subKeys(hive, k).empty())
        return false;
    // A section without values gives false too, and an existing empty key stays in place.
    if (Settings::valueNames(hive, k).empty())
        return false;
    return Settings::removeKey(hive, k);
}

std::vector<std::pair<std::string, std::string>>
CRegSettings::GetAllSettings(bool machine, const std::string& section) {
    const Hive hive = hiveOf(machine);
    const std::string k = keyPath(section);
    std::vector<std::pair<std::string, std::string>> out;
    // A name whose value cannot be read is left out, not listed with an empty text.
    for (const std::string& name : Settings::valueNames(hive, k))
        if (auto v = Settings::get(hive, k, name))
            out.emplace_back(name, *v);
    return out;
}

std::string CRegSettings::GetSetting(bool machine, const std::string& section,
                                     const std::string& key, const std::string& def) {
    return Settings::get(hiveOf(machine), keyPath(section), valueName(key), def);
}

bool CRegSettings::SaveSetting(bool machine, const std::string& section, const std::string& key,
                               const std::string& value) {
    return Settings::set(hiveOf(machine), keyPath(section), valueName(key), value);
}

} // namespace qel
