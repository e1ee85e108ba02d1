#pragma once
// Every language text number the system's code asks for, in one table, so that a test can check
// that the shipped English language files hold each of them.
//
// To declare the numbers your code uses: add one line per number to kTextNumbers below, in number
// order, naming the application whose language file must hold it (kPluginText for code in the
// plug-in KIVVRNConfig, kHostText for the host program Configurator and its grid, kBothTexts when
// both ask for it) and a few words on where it is shown. Then make sure data/lang/ holds the text:
// the test ShippedLanguageFiles.EveryDeclaredNumberIsPresent fails otherwise.
#include <cstdint>

namespace qel {

enum TextApp : unsigned { kHostText = 1, kPluginText = 2, kBothTexts = 3 };

struct TextNumberUse {
    int32_t number;
    unsigned apps; // TextApp bits
    const char* where;
};

inline constexpr TextNumberUse kTextNumbers[] = {
    {1000, kPluginText, "OK button"},
};

} // namespace qel
