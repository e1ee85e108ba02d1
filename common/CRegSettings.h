#pragma once
// Text settings of one application under "Software\<AppName>[\<section>]" in the current user's
// or the local machine's hive of the settings store. No member raises: a store that cannot be
// read gives the caller's default or an empty result, one that cannot be written gives false.
#include <string>
#include <utility>
#include <vector>

namespace qel {

class CRegSettings {
public:
    // productName: what AppName falls back to (the program's or the library's product name).
    explicit CRegSettings(std::string productName);

    // Blanks around the name are dropped; an empty name restores the product name.
    void setAppName(const std::string& name);
    const std::string& AppName() const { return appName_; }

    // machine: false for the current user's hive, true for the local machine's. A key of "*"
    // stands for the default (unnamed) value of the section. An empty key removes the whole
    // section, which must have no sections of its own.
    bool DeleteSetting(bool machine, const std::string& section, const std::string& key);
    // Every value of the section as (name, text) in stored order, the default value with an
    // empty name; empty when there is none.
    std::vector<std::pair<std::string, std::string>> GetAllSettings(bool machine,
                                                                    const std::string& section);
    // The stored text, or def when the value is missing or the store cannot be read.
    std::string GetSetting(bool machine, const std::string& section, const std::string& key,
                           const std::string& def = {});
    // False when the store could not be written (the local machine's hive usually cannot).
    bool SaveSetting(bool machine, const std::string& section, const std::string& key,
                     const std::string& value);

    // "Software\<AppName>", followed by "\<section>" when the section is not empty.
    std::string keyPath(const std::string& section) const;

private:
    std::string productName_;
    std::string appName_;
};

} // namespace qel
